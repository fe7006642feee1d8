// SPDX-License-Identifier: MIT
#include "control/sweep_page.h"
#include "scpi/dispatcher.h"
#include "scpi/page_words.h"
#include "scpi/response_text.h"

#include <array>
#include <span>
#include <string>

namespace dds::scpi {

namespace {

using control::SweepInputs;

// One of the Sweep page's fields, in its unit, with the page's other fields as they stand.
// Returns whether the page took it.
bool setField(Call &call, std::string SweepInputs::*field, std::span<const UnitSuffix> units) {
    if (!call.args.expect(1))
        return false;
    auto value = call.args.decimal(0, units);
    if (!value)
        return false;
    SweepInputs inputs = call.server.pages().sweep;
    inputs.*field = std::move(*value);
    return call.server.sweepSetting(std::move(inputs), call.client);
}

template <std::string SweepInputs::*Field, int Shift> std::optional<std::string> field(Call &call) {
    return inUnit(call.server.pages().sweep.*Field, Shift);
}

void setStart(Call &call) {
    setField(call, &SweepInputs::start, MegahertzField);
}

void setStop(Call &call) {
    setField(call, &SweepInputs::stop, MegahertzField);
}

// The last given of SWE:STEP and SWE:POIN says how the sweep steps.
void setStep(Call &call) {
    if (setField(call, &SweepInputs::step, MegahertzField))
        call.server.pages().sweepKind.points.reset();
}

void setDwell(Call &call) {
    setField(call, &SweepInputs::time, MillisecondField);
}

void setPower(Call &call) {
    setField(call, &SweepInputs::power, DbmField);
}

void setState(Call &call) {
    if (!call.args.expect(1))
        return;
    if (const auto on = call.args.boolean(0)) {
        if (*on)
            call.server.startSweep(call.client);
        else
            call.server.instrument().stopSweep();
    }
}

std::optional<std::string> state(Call &call) {
    return flagText(call.server.instrument().sweepRunning());
}

void initiate(Call &call) {
    if (call.args.expect(0))
        call.server.startSweep(call.client);
}

void abortSweep(Call &call) {
    if (call.args.expect(0))
        call.server.instrument().stopSweep();
}

constexpr std::array Rows{
    CommandRow{"[SOURce:]FREQuency:STARt", setStart, field<&SweepInputs::start, MegahertzToHertz>},
    CommandRow{"[SOURce:]FREQuency:STOP", setStop, field<&SweepInputs::stop, MegahertzToHertz>},
    CommandRow{"[SOURce:]SWEep:STEP", setStep, field<&SweepInputs::step, MegahertzToHertz>},
    CommandRow{"[SOURce:]SWEep:DWELl", setDwell, field<&SweepInputs::time, MillisecondsToSeconds>},
    CommandRow{"[SOURce:]SWEep:POWer", setPower, field<&SweepInputs::power, 0>},
    CommandRow{"[SOURce:]SWEep:STATe", setState, state},
    CommandRow{"INITiate[:IMMediate]", initiate, nullptr},
    CommandRow{"ABORt", abortSweep, nullptr},
};

} // namespace

std::span<const CommandRow> sweepCommands() {
    return Rows;
}

} // namespace dds::scpi
