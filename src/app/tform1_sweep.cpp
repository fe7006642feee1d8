// SPDX-License-Identifier: MIT
#include "app/exception_display.h"
#include "app/field_text.h"
#include "app/sweep_display.h"
#include "app/tform1.h"
#include "control/sweep_page.h"

using namespace dds;

// The sweep runs in the generator's engine, which any front end may start or stop: the page
// shows what it runs from and whether it runs, whoever started it, and below its groups
// what the sweep is and where it stands (sweep_display.h).
void TForm1::bindSweepEvents() {
    sweepDisplay_ = new SweepDisplay(*generator_, Sweep);
    connect(generator_.get(), &generator::Generator::sweepStarted, this,
            [this](const control::SweepInputs &fields) {
                runGuarded([&] { showSweepFields(fields); });
            });
    connect(generator_.get(), &generator::Generator::sweepStopped, this,
            [this] { runGuarded([this] { setSweepFieldsEnabled(true); }); });
    // A sweep of another kind, started by a remote client: the page shows it running (the
    // display says what it is), and its Stop ends it.
    connect(generator_.get(), &generator::Generator::sweepPlanStarted, this,
            [this] { runGuarded([this] { setSweepFieldsEnabled(false); }); });
    // Decided by the Manual page's Set, whichever front end sent it (Generator::apply).
    connect(generator_.get(), &generator::Generator::sweepStartAllowedChanged, Button_sweep_start,
            &QPushButton::setEnabled);
}

void TForm1::setSweepFieldsEnabled(bool enabled) {
    for (QLineEdit *field :
         {Edit_sweep_time, Edit_sweep_power, Edit_sweep_start, Edit_sweep_step, Edit_sweep_stop})
        field->setEnabled(enabled);
}

control::SweepInputs TForm1::sweepInputs() const {
    return {fieldText(Edit_sweep_time), fieldText(Edit_sweep_power), fieldText(Edit_sweep_start),
            fieldText(Edit_sweep_step), fieldText(Edit_sweep_stop)};
}

void TForm1::writeSweepFields(const control::SweepFields &fields) {
    writeBack(Edit_sweep_time, fields.time);
    writeBack(Edit_sweep_power, fields.power);
    writeBack(Edit_sweep_start, fields.start);
    writeBack(Edit_sweep_step, fields.step);
    writeBack(Edit_sweep_stop, fields.stop);
}

void TForm1::showSweep(const control::SweepInputs &inputs) {
    showText(Edit_sweep_time, inputs.time);
    showText(Edit_sweep_power, inputs.power);
    showText(Edit_sweep_start, inputs.start);
    showText(Edit_sweep_step, inputs.step);
    showText(Edit_sweep_stop, inputs.stop);
}

void TForm1::showSweepFields(const control::SweepInputs &fields) {
    setSweepFieldsEnabled(false);
    showSweep(fields);
}

// Refused while the generator does not allow Start (the button is disabled then): nothing
// changes.
void TForm1::Button_sweep_startClick() {
    const auto result = generator_->startSweep(sweepInputs());
    if (!result)
        return;
    setSweepFieldsEnabled(false);
    writeSweepFields(result->fields);
    raisePageError(result->error);
}

void TForm1::Timer_sweepTimer() {
    generator_->sweepTick();
}

void TForm1::Button_sweep_stopClick() {
    StopSweep();
}

// The engine's stopped signal makes the fields editable again.
void TForm1::StopSweep() {
    stopResponse(QStringLiteral("the Sweep page's Stop"));
    generator_->stopSweep();
}
