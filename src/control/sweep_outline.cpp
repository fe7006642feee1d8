// SPDX-License-Identifier: MIT
#include "control/sweep_outline.h"

#include "control/page_common.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"

#include <algorithm>
#include <cmath>

namespace dds::control {

namespace {

// The two ends in the order they are covered, so from may be greater than to when the values fall.
template <class Value> struct Span {
    Value from;
    Value to;
};

// A run's first and last value when the values go one way, else the lowest and the highest.
template <class Value, class Read>
Span<Value> spanOf(const std::vector<PlannedPoint> &points, Read read) {
    // Both flags hold until a neighbouring pair disproves them. Equal neighbours disprove neither,
    // so a constant run or a single point counts as one-way and gives the same value twice.
    bool rising = true;
    bool falling = true;
    // Needs at least one point; outlineOf returns before calling this when the cycle is empty.
    Value low = read(points.front());
    Value high = low;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Value before = read(points[i - 1]);
        const Value value = read(points[i]);
        rising = rising && value >= before;
        falling = falling && value <= before;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // Points 3, 2, 1 give 3 to 1, keeping their direction. A triangle's 1, 2, 3, 2 goes both ways
    // and gives its extremes, 1 to 3.
    if (rising || falling)
        return {read(points.front()), read(points.back())};
    return {low, high};
}

} // namespace

SweepOutline outlineOf(const SweepPlan &plan) {
    SweepOutline outline;
    outline.kind = plan.kind;
    outline.runs = plan.runs;
    outline.endsOnFirst = plan.endsOnFirst;
    outline.spacing = plan.spacing;
    if (plan.cycle.empty())
        return outline;
    // A triangle over 1, 2, 3 has the cycle 1, 2, 3, 2. With a set number of runs the closing 1 is
    // counted too, making 5; until stopped there is no closing point and it stays 4.
    outline.pointsPerRun =
        static_cast<std::int64_t>(plan.cycle.size()) + (plan.endsOnFirst && plan.runs > 0 ? 1 : 0);
    const auto frequencies =
        spanOf<std::int64_t>(plan.cycle, [](const PlannedPoint &p) { return p.millihertz; });
    const auto powers =
        spanOf<std::int32_t>(plan.cycle, [](const PlannedPoint &p) { return p.microwatts; });
    outline.fromMillihertz = frequencies.from;
    outline.toMillihertz = frequencies.to;
    outline.fromMicrowatts = powers.from;
    outline.toMicrowatts = powers.to;
    const bool oneFrequency = std::all_of(plan.cycle.begin(), plan.cycle.end(), [&](auto &p) {
        return p.millihertz == plan.cycle.front().millihertz;
    });
    // One frequency alone is not enough: if the power is constant as well, the outline keeps to
    // its frequency span.
    outline.spansPower = oneFrequency && powers.from != powers.to;
    return outline;
}

SweepOutline outlineOf(const SweepInputs &validated) {
    SweepOutline outline;
    try {
        const double start = static_cast<double>(entry::StrToFloat(validated.start));
        const long double step = entry::StrToFloat(validated.step);
        const long double stop = entry::StrToFloat(validated.stop);
        // Stepped as the ticks step (the same sums), up to the wrap.
        double last = start;
        std::int64_t points = 1;
        // Counting begins at 1 for the start itself, so a start at or above the stop is a run of
        // one point. From 1 to 150 in steps of 1 the last point is 149 and the count 149, since
        // 150 is excluded.
        for (;; ++points) {
            const long double next = static_cast<long double>(last) + step;
            if (!(next < stop) || points == CountedRunPoints)
                break;
            last = static_cast<double>(next);
        }
        // Reached when the count hits the cap. From 1 to 3 in steps of 0.000001 the formula gives
        // 2,000,000 points ending at 2.999999, give or take rounding. The test on step keeps out a
        // division by zero; without a positive step the count stays at the cap.
        if (points == CountedRunPoints && step > 0) {
            points = static_cast<std::int64_t>(std::ceil((stop - start) / step));
            last = static_cast<double>(start + static_cast<long double>(points - 1) * step);
        }
        outline.pointsPerRun = points;
        outline.fromMillihertz =
            entry::toMillihertz(static_cast<long double>(start), entry::FrequencyUnit::MHz);
        outline.toMillihertz =
            entry::toMillihertz(static_cast<long double>(last), entry::FrequencyUnit::MHz);
        outline.fromMicrowatts = outline.toMicrowatts = detail::powerMicrowatts(validated.power);
    } catch (const entry::ConversionError &) {
        // Fields a sweep started from always read; an outline without a span is still shown.
    }
    // Built after the try block, so a sweep whose fields fail to read still gets a name, with the
    // initial count of 1.
    outline.kind = "step frequency sweep, " + std::to_string(outline.pointsPerRun) + " points";
    return outline;
}

// Turns the engine's counts from 0 into places from 1; with nothing sent, point and run stay 0
// while the totals are already filled in.
SweepPlace placeOf(const SweepOutline &outline, const SweepPosition &position) {
    SweepPlace place{0, outline.pointsPerRun, 0, outline.runs};
    if (position.sent == 0)
        return place;
    place.point = position.index + 1;
    place.run = position.run + 1;
    // The last point of a sweep that ends where it began closes its last run.
    if (outline.endsOnFirst && outline.runs > 0 && position.run >= outline.runs) {
        // With 2 runs of 5 points, the closing point arrives as index 0 of run 2, which would read
        // as point 1 of run 3. It is shown as point 5 of run 2 instead.
        place.point = outline.pointsPerRun;
        place.run = outline.runs;
    }
    // A calculated run length can be one short, so the total is raised to the point if needed and
    // a place never reads as 11 of 10.
    place.of = std::max(place.of, place.point);
    return place;
}

} // namespace dds::control
