#pragma once

#include <cstdint>

namespace dds::control {

// Items of the multiplier list: "Disabled", then "4 x" … "20 x".
inline constexpr int MultiplierItemCount = 18;
inline constexpr int DefaultMultiplierItem = 2; // "5 x"
inline constexpr int MultiplierItemOffset = 3;  // item 1 is "4 x"
// Items of the charge-pump list: 75, 100, 125, 150 µA.
inline constexpr int PumpItemCount = 4;
inline constexpr int DefaultPumpItem = 3; // "150 uA"

struct PllSettings {
    std::uint8_t pumpIndex;
    std::uint8_t multiplier; // 0 = disabled, else 4..20
};

// From the selected items of the two lists. The lists are pick-only, so an index outside
// them (-1: nothing selected) cannot come from the user; it is read as the default item
// rather than sent as a value the generator was never offered.
PllSettings pllSettings(int multiplierItem, int pumpItem);

} // namespace dds::control
