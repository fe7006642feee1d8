// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace dds::entry {

enum class FrequencyUnit { Hz, kHz, MHz };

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
