// SPDX-License-Identifier: MIT
#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/page_fields.h"
#include "control/presets_page.h"
#include "control/refusal.h"
#include "control/sweep_page.h"
#include "control/sweep_plan.h"
#include "fuzz_check.h"
#include "setup/correction_csv.h"
#include "setup/setup_reader.h"
#include "setup/setup_writer.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace dds;
using dds::fuzz::check;

namespace {

// Feeds each input to both the setup reader and the correction table reader, under the "C" and the
// comma locale. Whatever a reader accepts must be taken unchanged by the page functions and must
// survive being written and read again. Whatever it rejects must come with an error message of one
// line. A broken rule aborts the process through check, so nothing after it runs for that input.
bool taken(const control::FieldResult &field) {
    return !field.replaced;
}

void checkMessage(const std::string &error) {
    check(!error.empty() && error.find('\n') == std::string::npos, "an error is not one line");
}

// A setup the reader gives is one every page takes as it stands, and one the writer gives
// back byte for byte.
void checkRead(const setup::Setup &read) {
    // Each part of a setup is optional, and only the parts present are checked; a setup with none
    // goes straight to the save and round-trip checks.
    if (read.manual) {
        const auto manual = control::manualSet(*read.manual);
        check(taken(manual.frequency) && taken(manual.power) && !manual.error && !manual.refused,
              "manual inputs the page would not take");
    }
    if (read.sweep) {
        // The sweep fields must be startable even when a plan is present, and the plan is then
        // checked separately by the planner.
        const auto start = control::sweepStart(read.sweep->fields);
        check(start.point && !start.error && !start.refused, "sweep inputs the page refuses");
        if (const auto &plan = read.sweep->plan)
            check(control::planSweep(*plan).plan.has_value(), "a plan the engine refuses");
    }
    if (read.presets) {
        const auto presets = control::presetsSet(*read.presets);
        check(!presets.error && !presets.refused, "presets the page would not take");
    }
    if (read.correction) {
        const auto correction = control::correctionSet(*read.correction);
        check(!correction.error && !correction.refused, "correction values the page refuses");
    }
    if (read.pll) {
        // The items are list indexes counted from 0, so the count itself is already outside. The
        // sample clock has just two choices, 0 and 1.
        check(read.pll->multiplierItem >= 0 &&
                  read.pll->multiplierItem < control::MultiplierItemCount &&
                  read.pll->pumpItem >= 0 && read.pll->pumpItem < control::PumpItemCount &&
                  (read.pll->sampleClockItem == 0 || read.pll->sampleClockItem == 1),
              "a PLL item outside its list");
    }
    // Reading and saving must agree on what is valid, or a user could open a setup that cannot be
    // stored again.
    check(setup::checkSetup(read).ok(), "a setup read that would not be saved");

    // The input itself is not compared, since it may be laid out differently from the writer's
    // text. The first written text is the reference: reading it and writing it once more must give
    // the same bytes.
    const std::string written = setup::writeSetup(read);
    const dds::Result<setup::Setup> again = setup::readSetup(written);
    check(again.ok(), "a setup written that does not read back");
    // again is dereferenced here, which relies on the check before it having aborted on a failed
    // read.
    check(setup::writeSetup(*again) == written, "a setup that changes on its way back");
}

void checkCorrectionCsv(std::string_view input) {
    const dds::Result<setup::CorrectionValues> read = setup::readCorrectionCsv(input);
    // A rejected table is a normal outcome for arbitrary input; only its message is checked.
    if (!read) {
        checkMessage(read.error());
        return;
    }
    control::CorrectionInputs inputs;
    inputs.values = *read;
    const auto result = control::correctionSet(inputs);
    check(!result.error && !result.refused, "a table the page refuses");
    const dds::Result<setup::CorrectionValues> again =
        setup::readCorrectionCsv(setup::writeCorrectionCsv(inputs));
    // Compares the values rather than the text, so a number that loses digits when written is
    // caught.
    check(again.ok() && *again == *read, "a table that changes on its way back");
}

void exercise(std::string_view input) {
    const dds::Result<setup::Setup> read = setup::readSetup(input);
    if (read)
        checkRead(*read);
    else
        checkMessage(read.error());
    // Runs whatever the setup reader made of the input, so one input exercises both formats.
    checkCorrectionCsv(input);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Aborts before the first input if a locale cannot be made.
    dds::fuzz::requireCommaLocale();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    // The whole exercise is repeated per locale, so a reader or writer that followed the locale's
    // decimal separator would break a round trip or a page check.
    dds::fuzz::inBothLocales([&] { exercise(input); });
    return 0;
}
