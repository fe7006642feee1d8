// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dds::plot {

// A closed interval of an axis, in data units.
struct AxisRange {
    double min = 0;
    double max = 1;

    bool operator==(const AxisRange &) const = default;
};

// Where an axis is labelled. `step` is the distance between linear ticks (the resolution a
// label needs); a log axis labels values of 1, 2 and 5 per decade or whole decades, and its
// step is 0.
struct Ticks {
    std::vector<double> values;
    double step = 0;
};

// The nice step (1, 2 or 5 times a power of ten) nearest above `rough`; 1 for a step that
// is not a positive finite number.
double niceStep(double rough);

// Ticks at multiples of a nice step inside [min, max], at most maxCount of them (at least
// two when the range holds two multiples of any nice step). A reversed range is read the
// right way round; an empty or non-finite one gives no ticks.
Ticks linearTicks(AxisRange range, int maxCount);

// Ticks of a log axis inside [min, max] (both > 0): 1, 2, 5 × 10^k when they fit maxCount,
// otherwise every decade, or every n-th decade. No ticks for a range that is not positive.
Ticks logTicks(AxisRange range, int maxCount);

// A data range widened to the nearest multiples of the nice step of about `count` ticks, so
// an automatic axis starts and ends on a tick. A single value becomes a range around it.
AxisRange niceRange(AxisRange data, int count);

// A number with as many decimals as a resolution of `step` needs (none for a step of 1 and
// above), "-" only for a value that does not round to zero.
std::string numberText(double value, double step);

// A value with an SI prefix and the unit: 1e7 and "Hz" give "10 MHz", 1.5e5 gives
// "150 kHz", 0 gives "0 Hz". The decimals follow the resolution `step` (0: the value's own
// significant digits, up to three decimals).
std::string siText(double value, std::string_view unit, double step);

} // namespace dds::plot
