// SPDX-License-Identifier: MIT
#include "control/correction_page.h"
#include "scpi/dispatcher.h"
#include "scpi/page_words.h"
#include "scpi/response_text.h"

#include <array>
#include <string>

namespace dds::scpi {

namespace {

// Changes the state alone but sends the page's whole Set, so the correction values the server
// holds go out with it. The edit is made on a copy; pages() changes only through correction().
void setState(Call &call) {
    if (!call.args.expect(1))
        return;
    if (const auto on = call.args.boolean(0)) {
        control::CorrectionInputs inputs = call.server.pages().correction;
        inputs.correctionOn = *on;
        call.server.correction(inputs, call.client);
    }
}

// Whether the generator reports the correction on.
std::optional<std::string> state(Call &call) {
    // An empty reading has either raised its error already or asked run() to wait for the first
    // report, so nothing is raised here.
    if (const auto status = call.server.reading(call.client))
        return flagText(status->correctionActive);
    return std::nullopt;
}

// The table, and optionally the state after it: the page's Set once for both.
void setData(Call &call) {
    Arguments &args = call.args;
    // Only a count of exactly one more than the table marks a trailing state. Two more, say, is
    // checked against the bare table's count and fails.
    const bool withState = args.size() == control::CorrectionFieldCount + 1;
    if (!args.expect(control::CorrectionFieldCount + (withState ? 1 : 0)))
        return;
    // Values are collected in a copy, so one unreadable value leaves the held table whole and
    // sends nothing.
    control::CorrectionInputs inputs = call.server.pages().correction;
    for (std::size_t i = 0; i < inputs.values.size(); ++i) {
        auto value = args.decimal(i, MicrowattField);
        if (!value)
            return;
        inputs.values[i] = std::move(*value);
    }
    if (withState) {
        const auto on = args.boolean(control::CorrectionFieldCount);
        if (!on)
            return;
        inputs.correctionOn = *on;
    }
    call.server.correction(inputs, call.client);
}

// Answers from the inputs the server holds, so unlike the state query it needs no status report.
std::optional<std::string> data(Call &call) {
    std::string text;
    for (const std::string &value : call.server.pages().correction.values)
        text += (text.empty() ? "" : ",") + inUnit(value, 0);
    return text;
}

constexpr std::array Rows{
    CommandRow{"[SOURce:]POWer:CORRection[:STATe]", setState, state},
    CommandRow{"[SOURce:]POWer:CORRection:DATA", setData, data},
};

} // namespace

std::span<const CommandRow> correctionCommands() {
    return Rows;
}

} // namespace dds::scpi
