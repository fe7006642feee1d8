// SPDX-License-Identifier: MIT
#include "control/manual_page.h"
#include "scpi/dispatcher.h"
#include "scpi/response_text.h"

#include <algorithm>
#include <array>
#include <string>

namespace dds::scpi {

namespace {

// APPLy's word for an input left out: it goes out as the generator reports it.
constexpr std::string_view Keep = "KEEP";
constexpr std::size_t ApplyParameters = 4;

// The Manual page's Set with the server's inputs and `edit`'s one change.
template <class Edit> void manualWith(Call &call, Edit edit) {
    control::ManualChange change = call.server.pages().manual;
    edit(change);
    call.server.manual(change, call.client);
}

void setFrequency(Call &call) {
    if (!call.args.expect(1))
        return;
    if (auto frequency = call.args.manualFrequency(0))
        manualWith(call, [&](control::ManualChange &change) {
            change.frequency = std::move(frequency->text);
            change.unitItem = frequency->unitItem;
        });
}

void setPower(Call &call) {
    if (!call.args.expect(1))
        return;
    if (auto power = call.args.decimal(0, DbmField))
        manualWith(call, [&](control::ManualChange &change) { change.power = std::move(*power); });
}

void setClockSource(Call &call) {
    if (!call.args.expect(1))
        return;
    if (const auto source = call.args.choice(0, {"INTernal", "EXTernal"}))
        manualWith(call, [&](control::ManualChange &change) { change.clockSourceItem = *source; });
}

// APPLy FREQ[,POW|KEEP[,INT|EXT|KEEP[,SOFT|PAN|KEEP]]]: the Manual page's Set in one, with
// what is left out as the generator reports it. Nothing, having raised the error, for a
// parameter that cannot be read.
std::optional<control::ManualChange> applyChange(Arguments &args) {
    if (!args.expect(std::clamp<std::size_t>(args.size(), 1, ApplyParameters)))
        return std::nullopt;
    control::ManualChange change;
    auto frequency = args.manualFrequency(0);
    if (!frequency)
        return std::nullopt;
    change.frequency = std::move(frequency->text);
    change.unitItem = frequency->unitItem;
    if (args.size() > 1 && !args.isChoice(1, Keep)) {
        auto power = args.decimal(1, DbmField);
        if (!power)
            return std::nullopt;
        change.power = std::move(*power);
    }
    if (args.size() > 2 && !args.isChoice(2, Keep)) {
        const auto source = args.choice(2, {"INTernal", "EXTernal"});
        if (!source)
            return std::nullopt;
        change.clockSourceItem = *source;
    }
    if (args.size() > 3 && !args.isChoice(3, Keep)) {
        const auto mode = args.choice(3, {"SOFTware", "PANel"});
        if (!mode)
            return std::nullopt;
        change.controlItem = *mode == 0 ? control::SoftwareControl : control::FrontPanelControl;
    }
    return change;
}

void apply(Call &call) {
    if (const auto change = applyChange(call.args))
        call.server.manual(*change, call.client);
}

// The Manual page's queries answer what the generator reports, not what was typed.
std::optional<std::string> frequency(Call &call) {
    if (const auto status = call.server.reading(call.client))
        return hertzText(status->frequencyMillihertz);
    return std::nullopt;
}

std::optional<std::string> power(Call &call) {
    if (const auto status = call.server.reading(call.client))
        return dbmText(status->powerMicrowatts);
    return std::nullopt;
}

std::optional<std::string> clockSource(Call &call) {
    if (const auto status = call.server.reading(call.client))
        return status->externalClock ? "EXT" : "INT";
    return std::nullopt;
}

constexpr std::array Rows{
    CommandRow{"[SOURce:]FREQuency[:CW]", setFrequency, frequency},
    CommandRow{"[SOURce:]POWer[:LEVel][:IMMediate][:AMPLitude]", setPower, power},
    CommandRow{"[SOURce:]ROSCillator:SOURce", setClockSource, clockSource},
    CommandRow{"[SOURce:]APPLy", apply, nullptr},
};

} // namespace

std::span<const CommandRow> manualCommands() {
    return Rows;
}

} // namespace dds::scpi
