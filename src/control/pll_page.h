// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"

namespace dds::control {

// Items of the multiplier list: "Disabled", then "4 x" … "20 x".
inline constexpr int MultiplierItemCount = 18;
inline constexpr int DefaultMultiplierItem = 2; // "5 x"
inline constexpr int MultiplierItemOffset = 3;  // item 1 is "4 x"
// Items of the charge-pump list: 75, 100, 125, 150 µA.
inline constexpr int PumpItemCount = 4;
inline constexpr int DefaultPumpItem = 3; // "150 uA"

// The PLL settings page: selected items; defaults are the window's initial selection.
struct PllInputs {
    int multiplierItem = DefaultMultiplierItem; // 0 Disabled, k: (k + 3) x
    int pumpItem = DefaultPumpItem;             // 0..3: 75, 100, 125, 150 µA
    int sampleClockItem = 0;                    // 0: 400 MHz, 1: 320 MHz
};

// Set of the PLL settings page. Returns two reports: the PLL configuration (charge pump,
// multiplier 0 or 4..20) and the sample clock, both applied; never an error. An item
// outside a list (-1: nothing selected) is read as the list's default item.
PageResult pllSet(const PllInputs &inputs);

} // namespace dds::control
