// SPDX-License-Identifier: MIT
#include "cli/presets_command.h"

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/generator_link.h"
#include "cli/value_checks.h"
#include "control/page_fields.h"
#include "control/presets_page.h"

namespace dds::cli {

// Turns eight typed values, frequency and power in turn, into the Presets page's inputs and sends
// the page's Set. presetsInputs does the checking by making the Set once and throwing BadInput if
// the page refused a value or reported an error. runPresets and presetsReports then make the Set
// again from the accepted inputs.
std::vector<protocol::OutputReport> presetsReports(const std::vector<std::string> &values) {
    return control::presetsSet(presetsInputs(values)).reports;
}

control::PresetsInputs presetsInputs(const std::vector<std::string> &values) {
    constexpr std::size_t expected = 2 * protocol::PresetCount;
    // Must come before the loop, which reads values[i] and values[i + 1] without a bounds check.
    if (values.size() != expected)
        throw BadInput("expected " + std::to_string(expected) +
                       " values (F1 P1 F2 P2 F3 P3 F4 P4), got " + std::to_string(values.size()));

    control::PresetsInputs inputs;
    std::vector<TypedValue> typed;
    for (int n = 1; n <= protocol::PresetCount; ++n) {
        const auto frequency = control::page_fields::presetFrequency(n);
        const auto power = control::page_fields::presetPower(n);
        // typed grows by two a pass, so this index has to match its size before the pushes: for
        // preset 2 it is 2, and typed[2] and typed[3] are the pair just added.
        const std::size_t i = control::presetFrequencyIndex(n);
        typed.push_back(typedValue(i, frequency.name, values[i], frequency));
        typed.push_back(typedValue(i + 1, power.name, values[i + 1], power));
        inputs.presets[n - 1] = {typed[i].number, typed[i + 1].number};
    }

    // Made only for its verdict; the reports in it are dropped.
    const control::PresetsResult result = control::presetsSet(inputs);
    requireAccepted(typed, result.refused);
    if (result.error)
        throw BadInput(*result.error);
    return inputs;
}

namespace {

// The Presets page's Set; all eight values are checked before the generator is taken.
int runPresets(const Invocation &invocation) {
    const control::PresetsInputs inputs = presetsInputs(invocation.positionalValues());
    return sendPage(invocation, inputs, control::presetsSet(inputs));
}

} // namespace

// The two eights match the count presetsInputs expects, 2 * PresetCount; change them together.
CommandSpec presetsCommand() {
    return {
        QStringLiteral("presets"),
        QStringLiteral("Store the four presets in the generator."),
        QStringLiteral("Sends what the Presets page's Set sends: presets 1 to 4, each a frequency "
                       "(1 to 200 MHz) and a power (-25 to 10 dBm). All eight values are checked "
                       "before anything is sent. Example: dds-ctl presets 10 0 20 0 30 -5 40 -10"),
        {
            {QStringLiteral("F1 P1 ... F4 P4"),
             QStringLiteral("Frequency (MHz) and power (dBm) of presets 1 to 4."),
             QStringLiteral("F1 P1 F2 P2 F3 P3 F4 P4")},
        },
        8,
        8,
        {},
        runPresets,
        true,
    };
}

} // namespace dds::cli
