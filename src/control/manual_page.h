// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"
#include "entry/frequency_units.h"
#include "protocol/report_codec.h"

#include <cstddef>
#include <optional>
#include <string>

namespace dds::control {

// Items of the control group. The manual entries and the sweep's Start are for software
// control only.
inline constexpr int SoftwareControl = 0;
inline constexpr int FrontPanelControl = 1;
constexpr bool isSoftwareControl(int controlItem) {
    return controlItem == SoftwareControl;
}

// Items of the clock source group.
inline constexpr int InternalClock = 0;
inline constexpr int ExternalClock = 1;

// Unit items of the frequency list; any other index (none selected) means Hz.
inline constexpr int UnitItemHz = entry::unitInfo(entry::FrequencyUnit::Hz).item;
inline constexpr int UnitItemKHz = entry::unitInfo(entry::FrequencyUnit::kHz).item;
inline constexpr int UnitItemMHz = entry::unitInfo(entry::FrequencyUnit::MHz).item;

// The page's fields in its order, as Refusal::index names them.
inline constexpr std::size_t ManualFrequencyIndex = 0;
inline constexpr std::size_t ManualPowerIndex = 1;

// The Manual settings page; defaults are the window's initial contents.
struct ManualInputs {
    std::string frequency = "100";     // in the unit of unitItem
    int unitItem = UnitItemMHz;        // -1: no item selected
    std::string power = "10";          // dBm
    int clockSourceItem = 0;           // 0 Internal, 1 External
    int controlItem = SoftwareControl; // 0 Software, 1 Front panel
};

struct ManualResult : PageResult {
    FieldResult frequency;
    FieldResult power;
};

// Set of the Manual settings page. Returns the validated frequency (range and fallback of
// the unit) and power, then the reports control mode, clock source, output setting. The
// frequency is held in a double, read and then times the unit factor, before truncation
// (4.1 MHz gives 4 099 999 999 mHz).
ManualResult manualSet(const ManualInputs &inputs);

// A Manual Set from a front end that may leave inputs out: each one left out keeps what the
// generator last reported, so setting only the frequency changes nothing else.
struct ManualChange {
    std::optional<std::string> frequency; // in the unit of unitItem
    int unitItem = UnitItemMHz;
    std::optional<std::string> power; // dBm
    std::optional<int> clockSourceItem;
    std::optional<int> controlItem;

    bool needsStatus() const { return !frequency || !power || !clockSourceItem || !controlItem; }
    bool operator==(const ManualChange &) const = default;
};

struct ManualChangeResult : ManualResult {
    // An input was left out and there is no status to take it from: nothing to send. The
    // inputs given are checked all the same, and `refused` names a refused one.
    bool missingStatus = false;
};

// The Manual page's Set for a change. The inputs given are validated and converted as the
// window's; those left out come from `lastStatus`: the frequency to the millihertz and the
// power to the microwatt, sent as reported, and the clock source and control mode items.
ManualChangeResult manualSet(const ManualChange &change, const protocol::StatusReading *lastStatus);

} // namespace dds::control
