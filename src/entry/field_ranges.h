// SPDX-License-Identifier: MIT
#pragma once

#include "frequency_units.h"

namespace dds::entry {

// Inclusive range of a numeric field and the value that replaces a bad entry.
struct FieldRange {
    double min;
    double max;
    double fallback;
};

namespace ranges {
inline constexpr FieldRange manualFreqHz{1'000'000, 200'000'000, 100'000'000};
inline constexpr FieldRange manualFreqKHz{1000, 200'000, 100'000};
inline constexpr FieldRange manualFreqMHz{1, 200, 100};
inline constexpr FieldRange power{-25, 10, 10}; // every dBm field: manual, sweep, presets
inline constexpr FieldRange sweepTime{10, 60'000, 1000};
inline constexpr FieldRange sweepStart{1, 200, 1};
inline constexpr FieldRange sweepStep{0.0000001, 200, 1};
inline constexpr FieldRange sweepStop{1, 200, 150};
inline constexpr FieldRange presetFreq{1, 200, 10};
inline constexpr FieldRange correction{0, 10'000, 10'000};
} // namespace ranges

// Range of the manual frequency field for the selected unit.
constexpr const FieldRange &manualFrequencyRange(FrequencyUnit unit) {
    switch (unit) {
    case FrequencyUnit::kHz:
        return ranges::manualFreqKHz;
    case FrequencyUnit::MHz:
        return ranges::manualFreqMHz;
    case FrequencyUnit::Hz:
        break;
    }
    return ranges::manualFreqHz;
}

} // namespace dds::entry
