// SPDX-License-Identifier: MIT
#include "plot/axis_ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace dds::plot {

namespace {

// Ticks closer than this fraction of a step to a bound still count as inside it, so rounding
// never drops the tick at an end.
constexpr double BoundSlack = 1e-9;
// A computed multiple this close to zero is zero (0.1 + 0.2 - 0.3 is not).
constexpr double ZeroSlack = 1e-9;
// Ends the search for steps whose digits run on: 0.0000123456789 would need 13 decimals and gets
// 12.
constexpr int MaxDecimals = 12;
constexpr int AutoDecimals = 3;

struct Prefix {
    int exponent;
    const char *symbol;
};
// siText relies on the ascending order and on the entry without a prefix being at index 4.
constexpr std::array<Prefix, 9> Prefixes{{
    {-12, "p"},
    {-9, "n"},
    {-6, "\u00b5"},
    {-3, "m"},
    {0, ""},
    {3, "k"},
    {6, "M"},
    {9, "G"},
    {12, "T"},
}};

bool usable(AxisRange range) {
    return std::isfinite(range.min) && std::isfinite(range.max);
}

AxisRange ordered(AxisRange range) {
    if (range.min > range.max)
        std::swap(range.min, range.max);
    return range;
}

// Decimals a resolution of `step` needs: 0.25 needs two, 0.5 one, 20 none.
int decimalsFor(double step) {
    if (!(step > 0) || !std::isfinite(step))
        return 0;
    int decimals = 0;
    double scaled = step;
    // Multiplies by ten until the number is whole: 0.25, 2.5, 25 makes two decimals. The tolerance
    // grows with the number, as its rounding error does.
    while (decimals < MaxDecimals &&
           std::abs(scaled - std::round(scaled)) > BoundSlack * std::max(1.0, scaled)) {
        scaled *= 10;
        ++decimals;
    }
    return decimals;
}

std::string fixed(double value, int decimals) {
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
    std::string text(buffer.data());
    // "-0" and "-0.00" are zero.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

} // namespace

double niceStep(double rough) {
    if (!(rough > 0) || !std::isfinite(rough))
        return 1;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    // Takes the first factor that reaches rough: 30 has magnitude 10 and gives 50, and 7 gives 10.
    // The slack keeps 2.0000000001 at 2 instead of jumping to 5.
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= rough * (1 - BoundSlack))
            return factor * magnitude;
    }
    return 10 * magnitude;
}

Ticks linearTicks(AxisRange range, int maxCount) {
    if (!usable(range) || maxCount < 1)
        return {};
    range = ordered(range);
    const double span = range.max - range.min;
    if (!(span > 0)) {
        // A single value is its own tick, with a step taken from its size: 30 gets a step of 50,
        // and 0 gets 1.
        if (range.min == range.max)
            return {{range.min}, niceStep(std::abs(range.min))};
        return {};
    }
    // maxCount ticks enclose one interval fewer: 0 to 10 with 6 ticks has 5 intervals and a step
    // of 2.
    const int intervals = std::max(1, maxCount - 1);
    double step = niceStep(span / intervals);
    for (;;) {
        Ticks ticks;
        ticks.step = step;
        // First and last are whole multiples of the step. The slack lets a quotient of
        // 3.0000000001 start at 3, where plain ceil would skip to 4.
        const double first = std::ceil(range.min / step - BoundSlack);
        const double last = std::floor(range.max / step + BoundSlack);
        for (double k = first; k <= last; ++k) {
            // Multiplying, rather than adding the step repeatedly, keeps rounding errors from
            // piling up along the axis.
            const double value = k * step;
            ticks.values.push_back(std::abs(value) < ZeroSlack * step ? 0.0 : value);
        }
        if (static_cast<int>(ticks.values.size()) <= maxCount)
            return ticks;
        // Moves on to a larger nice step. With maxCount 1, the range 0 to 10 first gets 0 and 10,
        // one too many, and then just 0.
        step = niceStep(step * (1 + BoundSlack) * 2);
    }
}

Ticks logTicks(AxisRange range, int maxCount) {
    if (!usable(range) || maxCount < 1)
        return {};
    range = ordered(range);
    if (!(range.min > 0))
        return {};
    const double low = std::log10(range.min);
    const double high = std::log10(range.max);
    const int firstDecade = static_cast<int>(std::floor(low));
    const int lastDecade = static_cast<int>(std::ceil(high));
    // The slack is relative to each bound, because values on a log axis can differ by many powers
    // of ten.
    const auto inside = [&](double value) {
        return value >= range.min * (1 - BoundSlack) && value <= range.max * (1 + BoundSlack);
    };
    Ticks ticks;
    for (int decade = firstDecade; decade <= lastDecade; ++decade) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            const double value = factor * std::pow(10.0, decade);
            if (inside(value))
                ticks.values.push_back(value);
        }
    }
    if (static_cast<int>(ticks.values.size()) <= maxCount)
        return ticks;
    // Thins out whole decades, keeping exponents divisible by every: 1 to 1e6 with maxCount 4 has
    // seven decades, so every = 2 leaves 1, 100, 1e4 and 1e6.
    for (int every = 1;; ++every) {
        ticks.values.clear();
        for (int decade = firstDecade; decade <= lastDecade; ++decade) {
            const double value = std::pow(10.0, decade);
            if (decade % every == 0 && inside(value))
                ticks.values.push_back(value);
        }
        if (static_cast<int>(ticks.values.size()) <= maxCount)
            return ticks;
    }
}

AxisRange niceRange(AxisRange data, int count) {
    if (!usable(data))
        return {};
    data = ordered(data);
    if (data.min == data.max) {
        // Gives a single value some width, as the step below needs a span: 50 becomes 45 to 55,
        // and 0 becomes -1 to 1.
        const double half = data.min == 0 ? 1 : std::abs(data.min) / 10;
        data = {data.min - half, data.max + half};
    }
    const double step = niceStep((data.max - data.min) / std::max(1, count - 1));
    // Rounds outwards: 3 to 17 with count 5 has a step of 5 and becomes 0 to 20. The slack keeps a
    // bound that is a multiple but for rounding from moving a whole step further.
    return {std::floor(data.min / step + BoundSlack) * step,
            std::ceil(data.max / step - BoundSlack) * step};
}

std::string numberText(double value, double step) {
    return fixed(value, decimalsFor(step));
}

std::string siText(double value, std::string_view unit, double step) {
    const double magnitude = std::abs(value);
    Prefix prefix = Prefixes[4];
    if (magnitude > 0 && std::isfinite(magnitude)) {
        // Rounds the power of ten down to a multiple of three: 1.5e5 gives 3 and so "k", 0.002
        // gives -3 and so "m".
        const int exponent = static_cast<int>(std::floor(std::log10(magnitude) / 3)) * 3;
        // The last entry not above the exponent wins, so values beyond the table keep "T"; those
        // below it get the first prefix afterwards.
        for (const Prefix &candidate : Prefixes) {
            if (candidate.exponent <= exponent)
                prefix = candidate;
        }
        if (exponent < Prefixes.front().exponent)
            prefix = Prefixes.front();
    }
    const double scale = std::pow(10.0, prefix.exponent);
    const double scaled = value / scale;
    // The step is scaled like the value: 1.5e6 with a step of 5e5 has 0.5 and one decimal. Without
    // a step, 1234567 becomes 1.235 with "M".
    const int decimals =
        step > 0 ? decimalsFor(step / scale) : std::min(AutoDecimals, decimalsFor(scaled));
    std::string text = fixed(scaled, decimals);
    // "1.50 MHz" reads as "1.5 MHz"; each label carries its own prefix, so no column to keep.
    if (text.find('.') != std::string::npos) {
        // Runs only behind a decimal point, so "150" keeps its zero; "2.00" becomes "2." and then
        // loses the point.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    text += ' ';
    text += prefix.symbol;
    text += unit;
    return text;
}

} // namespace dds::plot
