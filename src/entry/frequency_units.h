// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dds::entry {

enum class FrequencyUnit { Hz, kHz, MHz };

// One unit of the Manual page's frequency list.
struct FrequencyUnitInfo {
    FrequencyUnit unit;
    std::string_view name; // as the list shows it
    int item;              // its index in the list
    int exponent;          // the unit is 10^exponent Hz
};

// The one table of frequency units, in list order; every front end names and converts
// units from it.
inline constexpr std::array<FrequencyUnitInfo, 3> FrequencyUnits{{
    {FrequencyUnit::Hz, "Hz", 0, 0},
    {FrequencyUnit::kHz, "kHz", 1, 3},
    {FrequencyUnit::MHz, "MHz", 2, 6},
}};

constexpr const FrequencyUnitInfo &unitInfo(FrequencyUnit unit) {
    return FrequencyUnits[static_cast<std::size_t>(unit)];
}

// The unit whose name this is, without regard to case ("KHZ" is kHz); nothing otherwise.
const FrequencyUnitInfo *unitNamed(std::string_view name);

// Millihertz per unit: 1000, 1 000 000, 1 000 000 000.
long double unitFactor(FrequencyUnit unit);

// Index of the unit list (0 Hz, 1 kHz, 2 MHz); any other index (none selected) means Hz.
FrequencyUnit unitFromIndex(int index);

// Truncation toward zero of an extended-precision value to a signed 64-bit integer.
std::int64_t truncateToInt64(long double value);

// value * factor formed in extended precision, truncated: presets and the sweep.
std::int64_t toMillihertz(long double value, FrequencyUnit unit);

// value * factor formed in extended precision and held in a double before truncation:
// the manual settings (4.1 MHz gives 4 099 999 999 mHz this way).
std::int64_t toMillihertzThroughDouble(double value, FrequencyUnit unit);

} // namespace dds::entry
