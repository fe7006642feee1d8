// SPDX-License-Identifier: MIT
#include "app/digit_tuner.h"
#include "app/exception_display.h"
#include "app/tform1.h"
#include "control/manual_tune.h"

#include <QComboBox>

using namespace dds;

namespace {

// A validated text written back only when it replaced the field's: the tuned field keeps
// its cursor.
void writeReplaced(QLineEdit *field, const control::FieldResult &result) {
    if (result.validated && result.replaced)
        field->setText(QString::fromStdString(result.text));
}

} // namespace

// The Manual page's frequency and power tune by the digit in the unit chosen; each step
// sends the output setting of both fields at once, without the Set's other reports or its
// rule about the poll and the sweep. The generator coalesces the steps and sends nothing
// while a sweep runs or the generator obeys its front panel; nothing is sent while a
// response is measured either.
void TForm1::bindTuningEvents() {
    const auto tuned = [this] {
        runGuarded([this] {
            const control::ManualTuneResult result = control::manualTune(manualInputs());
            writeReplaced(Edit_man_freq, result.frequency);
            writeReplaced(Edit_man_power, result.power);
            // A response's reading would see the tuned output instead of its point.
            if (result.report && !responseRunning())
                generator_->tune(*result.report);
        });
    };
    const auto tuner = [this, tuned](QLineEdit *field, control::TunedField which) {
        new DigitTuner(
            field,
            [this, which](std::string_view text, std::size_t digit, std::int64_t steps,
                          std::size_t cursor) {
                return control::tuneStep(which, text, ComboBox_man_unit->currentIndex(), digit,
                                         steps, cursor);
            },
            tuned);
    };
    tuner(Edit_man_freq, control::TunedField::Frequency);
    tuner(Edit_man_power, control::TunedField::Power);
}
