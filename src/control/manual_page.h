// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"

#include <optional>
#include <string>

namespace dds::control {

// Item 0 of the control group: the manual entries and the sweep's Start are for it only.
inline constexpr int SoftwareControl = 0;
constexpr bool isSoftwareControl(int controlItem) {
    return controlItem == SoftwareControl;
}

// Unit items of the frequency list; any other index (none selected) means Hz.
inline constexpr int UnitItemHz = 0;
inline constexpr int UnitItemKHz = 1;
inline constexpr int UnitItemMHz = 2;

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
    // Whether the sweep's Start button is usable after the Set; nothing when the page
    // stopped before deciding it.
    std::optional<bool> sweepStartEnabled;
};

// Set of the Manual settings page. Returns the validated frequency (range and fallback of
// the unit) and power, then the reports control mode, clock source, output setting. The
// frequency is held in a double, read and then times the unit factor, before truncation
// (4.1 MHz gives 4 099 999 999 mHz).
ManualResult manualSet(const ManualInputs &inputs);

} // namespace dds::control
