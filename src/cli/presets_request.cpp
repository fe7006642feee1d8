// SPDX-License-Identifier: MIT
#include "cli/presets_request.h"

#include "cli/exit_codes.h"
#include "cli/value_checks.h"
#include "control/presets_page.h"
#include "entry/field_ranges.h"

namespace dds::cli {

// Builds the store-preset reports from alternating frequencies and powers. Each value is parsed
// and kept in pending with its name, range and unit, then the page's Set runs on all of them. Its
// verdict on each field is matched with the pending value at the same place, and the reports are
// returned only if none is refused.
std::vector<protocol::OutputReport> presetsReports(const std::vector<std::string> &values) {
    constexpr std::size_t expected = 2 * protocol::PresetCount;
    if (values.size() != expected)
        throw BadInput("expected " + std::to_string(expected) +
                       " values (F1 P1 F2 P2 F3 P3 F4 P4), got " + std::to_string(values.size()));

    control::PresetsInputs inputs;
    std::vector<PendingValue> pending;
    for (std::size_t n = 0; n < protocol::PresetCount; ++n) {
        const std::string name = "preset " + std::to_string(n + 1);
        // Preset n, counted from 0, owns places 2n and 2n + 1 in both values and pending: n = 1
        // reads values[2] and values[3] and is called "preset 2" in messages.
        pending.push_back(pendingValue(
            values[2 * n], {name + " frequency", entry::ranges::presetFreq, "MHz"}, {"MHz"}));
        pending.push_back(pendingValue(values[2 * n + 1],
                                       {name + " power", entry::ranges::power, "dBm"}, {"dBm"}));
        inputs.presets[n] = {pending[2 * n].number, pending[2 * n + 1].number};
    }

    const control::PresetsResult result = control::presetsSet(inputs);
    for (std::size_t n = 0; n < protocol::PresetCount; ++n) {
        requireAccepted(result.presets[n].frequency, pending[2 * n]);
        requireAccepted(result.presets[n].power, pending[2 * n + 1]);
    }
    if (result.error)
        throw BadInput(*result.error);
    return result.reports;
}

} // namespace dds::cli
