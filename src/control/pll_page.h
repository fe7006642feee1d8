// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"
#include "protocol/pll_values.h"

#include <optional>
#include <string>

namespace dds::control {

// Items of the multiplier list: "Disabled", then "4 x" … "20 x".
inline constexpr int MultiplierItemOffset = protocol::MinPllMultiplier - 1; // item 1 is "4 x"
inline constexpr int MultiplierItemCount = protocol::MaxPllMultiplier - MultiplierItemOffset + 1;
inline constexpr int DefaultMultiplierItem = 2; // "5 x"
// Items of the charge-pump list: 75, 100, 125, 150 µA (protocol::ChargePumpMicroamps).
inline constexpr int PumpItemCount = static_cast<int>(protocol::ChargePumpMicroamps.size());
inline constexpr int DefaultPumpItem = 3; // "150 uA"
// Items of the sample clock group: 400, 320 MHz (protocol::SampleClockMegahertz).
inline constexpr int SampleClockItemCount = static_cast<int>(protocol::SampleClockMegahertz.size());

// The multiplier an item sends: 0 for "Disabled" (and any item not on the list but 1 to 17).
constexpr int multiplierOfItem(int item) {
    return item > 0 && item < MultiplierItemCount ? item + MultiplierItemOffset : 0;
}

// The item of each list that means a value; nothing for a value the list does not have.
std::optional<int> multiplierItemOf(int multiplier); // 4 to 20; not 0, "Disabled" is a word
std::optional<int> pumpItemOf(int microamps);
std::optional<int> sampleClockItemOf(int megahertz);

// The lists' values as messages offer them: "75, 100, 125 or 150 uA", "400 or 320 MHz".
std::string pumpChoicesText();
std::string sampleClockChoicesText();

// The PLL settings page: selected items; defaults are the window's initial selection.
struct PllInputs {
    int multiplierItem = DefaultMultiplierItem; // 0 Disabled, k: (k + 3) x
    int pumpItem = DefaultPumpItem;             // 0..3: 75, 100, 125, 150 µA
    int sampleClockItem = 0;                    // 0: 400 MHz, 1: 320 MHz

    bool operator==(const PllInputs &) const = default;
};

// Set of the PLL settings page. Returns two reports: the PLL configuration (charge pump,
// multiplier 0 or 4..20) and the sample clock, both applied; never an error. An item
// outside a list (-1: nothing selected) is read as the list's default item.
PageResult pllSet(const PllInputs &inputs);

} // namespace dds::control
