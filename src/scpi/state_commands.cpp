// SPDX-License-Identifier: MIT
#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "scpi/dispatcher.h"
#include "scpi/page_words.h"
#include "scpi/saved_state.h"

#include <string>

namespace dds::scpi {

std::optional<std::string> Dispatcher::stateName(Command command, Arguments &args,
                                                 ClientStatus &client) {
    if (command == Command::Sav || command == Command::Rcl) {
        const auto number = args.integer(0);
        if (!number)
            return std::nullopt;
        if (*number < 0 || *number > MaxStateNumber) {
            client.raise({error::DataOutOfRange, std::to_string(*number) + " not in 0 to 9"});
            return std::nullopt;
        }
        return stateNumberName(static_cast<int>(*number));
    }
    const Parameter &parameter = args.at(0);
    if (parameter.kind != Parameter::Kind::String) {
        client.raise({error::DataTypeError, parameterText(parameter) + " is not a string"});
        return std::nullopt;
    }
    // The name becomes a file name: nothing that could reach out of the setups' folder.
    if (!isStateName(parameter.text)) {
        client.raise({error::InvalidStringData,
                      parameterText(parameter) + ": " + std::string(StateNameRule)});
        return std::nullopt;
    }
    return parameter.text;
}

void Dispatcher::storeState(const std::string &name, ClientStatus &client) {
    if (const std::optional<Error> failed = instrument_.storeState(name, pages_))
        client.raise(*failed);
}

void Dispatcher::recallState(const std::string &name, ClientStatus &client) {
    if (!requireGenerator(client))
        return;
    RecallResult recalled = instrument_.recallState(name);
    if (!recalled.state) {
        client.raise(recalled.error);
        return;
    }
    const RecalledState &state = *recalled.state;

    // Every page's Set is worked out before the first goes out, so a page that refuses
    // leaves the generator and the server's inputs as they were.
    std::optional<control::PageResult> pll;
    if (state.pll)
        pll = control::pllSet(*state.pll);
    std::optional<control::CorrectionResult> correction;
    if (state.correction) {
        correction = control::correctionSet(*state.correction);
        if (raiseRefusal(correction->refused, correction->error, client))
            return;
    }
    std::optional<control::PresetsResult> presets;
    if (state.presets) {
        presets = control::presetsSet(*state.presets);
        if (raiseRefusal(presets->refused, presets->error, client))
            return;
    }
    std::optional<control::ManualChange> manualChange;
    std::optional<control::ManualChangeResult> manual;
    if (state.manual) {
        const control::ManualInputs &inputs = *state.manual;
        manualChange = control::ManualChange{inputs.frequency, inputs.unitItem, inputs.power,
                                             inputs.clockSourceItem, inputs.controlItem};
        manual = control::manualSet(*manualChange, nullptr);
        if (raiseRefusal(manual->refused, manual->error, client))
            return;
    }

    if (pll) {
        pages_.pll = *state.pll;
        submit(*pll);
    }
    if (correction) {
        pages_.correction = *state.correction;
        submit(*correction);
    }
    if (presets) {
        pages_.presets = *state.presets;
        submit(*presets);
    }
    if (manual) {
        pages_.manual = *manualChange;
        submit(*manual);
    }
    // The sweep's settings are only held: a recall starts no sweep.
    if (state.sweep) {
        pages_.sweep = state.sweep->fields;
        pages_.sweepKind = state.sweep->kind;
    }
}

} // namespace dds::scpi
