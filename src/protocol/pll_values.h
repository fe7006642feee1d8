// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>

namespace dds::protocol {

// What the PLL's settings mean, by the index the reports carry: the charge-pump current of
// a PLL configuration and of a status report, the sample clock, and the multiplier's range
// (0 turns the PLL off). The one table; the PLL page's lists and every front end's words
// are built from it.
inline constexpr std::array<int, 4> ChargePumpMicroamps{75, 100, 125, 150};
inline constexpr std::array<int, 2> SampleClockMegahertz{400, 320};
inline constexpr int MinPllMultiplier = 4;
inline constexpr int MaxPllMultiplier = 20;

// The current of a charge-pump index, by its two bits (as the reports hold it), so that
// every index has one.
constexpr int chargePumpMicroamps(int index) {
    static_assert(ChargePumpMicroamps.size() == 4, "two bits");
    return ChargePumpMicroamps[static_cast<std::size_t>(index & 3)];
}

// The sample clock of an index: 320 MHz for 1, 400 MHz for any other.
constexpr int sampleClockMegahertz(int index) {
    return SampleClockMegahertz[index == 1 ? 1 : 0];
}

} // namespace dds::protocol
