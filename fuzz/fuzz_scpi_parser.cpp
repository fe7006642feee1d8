// SPDX-License-Identifier: MIT
#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "control/sweep_page.h"
#include "control/sweep_plan.h"
#include "fuzz_check.h"
#include "protocol/report_codec.h"
#include "scpi/client_session.h"
#include "scpi/dispatcher.h"
#include "scpi/error_queue.h"
#include "scpi/numeric_text.h"
#include "scpi/program_message.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace dds;
using dds::fuzz::check;

namespace {

// What the page's own function makes of its inputs as the server holds them.
control::PageResult pageSet(control::Page page, const scpi::PageSettings &pages) {
    switch (page) {
    case control::Page::Manual: {
        // What no client has given goes out as reported: 0 mHz, 0 uW, internal, software.
        const protocol::StatusReading reported{};
        control::PageResult manual = control::manualSet(pages.manual, &reported);
        check(manual.reports.size() == 3, "a manual set that the page refuses");
        return manual;
    }
    case control::Page::Presets:
        return control::presetsSet(pages.presets);
    case control::Page::Correction:
        return control::correctionSet(pages.correction);
    case control::Page::Pll:
        return control::pllSet(pages.pll);
    }
    check(false, "a set of no page");
    return {};
}

// Whatever a client sends, every page's inputs as the server holds them are ones the page
// takes as they stand, every Set sends exactly what the page sends for them, and no sweep
// starts after a Manual Set in front-panel control (the Start rule, kept as a generator
// keeps it).
class CheckingInstrument : public scpi::Instrument {
public:
    const scpi::Dispatcher *dispatcher = nullptr;
    bool running = false;
    bool startAllowed = true;

    std::optional<scpi::GeneratorIdentity> heldGenerator() const override {
        return scpi::GeneratorIdentity{"FUZZ"};
    }
    std::optional<protocol::StatusReading> lastStatus() const override {
        return protocol::StatusReading{};
    }
    void submit(const control::PageResult &result) override {
        const control::PageResult expected = pageSet(result.page, dispatcher->pages());
        check(result.reports == expected.reports, "a set sent other bytes than its page");
        check(result.sweepStartEnabled == expected.sweepStartEnabled,
              "a set decides Start otherwise than its page");
        if (result.sweepStartEnabled)
            startAllowed = *result.sweepStartEnabled;
        if (scpi::setStopsSweep(result.page))
            running = false;
    }
    bool sweepStartAllowed() const override { return startAllowed; }
    bool startSweep(const control::SweepInputs &inputs) override {
        const auto start = control::sweepStart(inputs);
        check(start.point.has_value() && !start.error, "a sweep started from refused inputs");
        check(startAllowed, "a sweep started in front-panel control");
        running = true;
        return true;
    }
    bool startPlan(const control::SweepPlan &plan) override {
        check(!plan.cycle.empty(), "a sweep without points started");
        check(startAllowed, "a sweep started in front-panel control");
        running = true;
        return true;
    }
    void stopSweep() override { running = false; }
    bool sweepRunning() const override { return running; }
    void whenWritten(WritesDone done) override { done(std::nullopt); }
};

bool accepted(const control::FieldResult &field) {
    return !field.replaced;
}

// The pages' inputs last found good, per locale. Each page's check is a pure function of
// its inputs (and the locale), so a page whose inputs are those last checked needs no check
// again: the check still follows every line, but costs a comparison for most of them, and
// the pages' defaults, which every input starts from, are checked once per process.
struct CheckedPages {
    std::optional<control::ManualChange> manual;
    std::optional<control::PresetsInputs> presets;
    std::optional<control::CorrectionInputs> correction;
    std::optional<control::SweepInputs> sweep;
};

void checkPages(const scpi::PageSettings &pages, CheckedPages &checked) {
    if (checked.manual != pages.manual) {
        const protocol::StatusReading reported{};
        const auto manual = control::manualSet(pages.manual, &reported);
        check(!manual.refused && !manual.error && !manual.missingStatus,
              "manual inputs the page would refuse");
        checked.manual = pages.manual;
    }
    if (checked.presets != pages.presets) {
        const auto presets = control::presetsSet(pages.presets);
        for (const auto &p : presets.presets)
            check(accepted(p.frequency) && accepted(p.power),
                  "preset inputs the page would replace");
        check(!presets.error, "preset inputs that do not convert");
        checked.presets = pages.presets;
    }
    if (checked.correction != pages.correction) {
        const auto correction = control::correctionSet(pages.correction);
        for (const auto &v : correction.values)
            check(accepted(v), "correction inputs the page would replace");
        check(!correction.error, "correction inputs that are not whole");
        checked.correction = pages.correction;
    }
    if (checked.sweep != pages.sweep) {
        const auto sweep = control::sweepStart(pages.sweep);
        check(!sweep.error && accepted(sweep.fields.time) && accepted(sweep.fields.power) &&
                  accepted(sweep.fields.start) && accepted(sweep.fields.step) &&
                  accepted(sweep.fields.stop),
              "sweep inputs the page would replace");
        checked.sweep = pages.sweep;
    }
}

// A number survives being written as a plain decimal and parsed again.
void checkNumbers(const scpi::ParsedMessage &parsed) {
    for (const scpi::ProgramUnit &unit : parsed.units) {
        check(unit.path.size() <= scpi::MaxHeaderDepth, "header too deep");
        for (const scpi::Parameter &p : unit.parameters) {
            if (p.kind != scpi::Parameter::Kind::Numeric)
                continue;
            // The dummy header X makes the decimal text a whole message, so it goes through the
            // full parser and must come back as one unit with one parameter.
            const auto again = scpi::parseMessage("X " + scpi::decimalText(p.number, 0, '.'));
            check(!again.error && again.units.size() == 1 && again.units[0].parameters.size() == 1,
                  "a number's decimal text does not parse");
            scpi::NumericValue value = again.units[0].parameters[0].number;
            // The suffix is copied across so that the comparison is about the number alone.
            value.suffix = p.number.suffix;
            check(value == p.number, "a number's decimal text reads back differently");
        }
    }
}

// The parser does not read the locale, so its numbers need checking in one pass only.
void exercise(std::string_view input, CheckedPages &checked, bool numbers) {
    CheckingInstrument instrument;
    scpi::Dispatcher dispatcher(instrument, "fuzz");
    instrument.dispatcher = &dispatcher;
    scpi::ClientSession session(dispatcher, [](const std::string &response) {
        check(!response.empty() && response.back() == '\n' &&
                  response.find('\n') == response.size() - 1,
              "a response is not one line");
    });
    std::size_t start = 0;
    while (start <= input.size()) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        const std::string_view line = input.substr(start, end - start);
        if (numbers)
            checkNumbers(scpi::parseMessage(line));
        session.receive(line);
        check(session.status().errors.size() <= scpi::ErrorQueue::Capacity, "error queue grew");
        checkPages(dispatcher.pages(), checked);
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    dds::fuzz::requireCommaLocale();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    static CheckedPages pointChecked, commaChecked;
    dds::fuzz::useLocale(false);
    exercise(input, pointChecked, true);
    dds::fuzz::useLocale(true);
    exercise(input, commaChecked, false);
    dds::fuzz::useLocale(false);
    return 0;
}
