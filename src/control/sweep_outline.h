// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_page.h"
#include "control/sweep_plan.h"

#include <cstdint>
#include <string>

namespace dds::control {

// What a sweep is, worked out once at its start for whoever shows it running: its kind, a
// run's length, the number of runs and the span its points cover. Nothing of it is needed to
// send a point.
struct SweepOutline {
    std::string kind;              // the plan's kind as given; the page's own is named here
    std::int64_t pointsPerRun = 1; // a triangle's run ends on its first point when it has runs
    int runs = 0;                  // 0: until stopped
    bool endsOnFirst = false;
    // The span a strip shows, in the order the sweep covers it: a run's first and last point
    // when the points go one way, else the lowest and the highest. A sweep at one frequency
    // (a level sweep) spans its powers instead.
    std::int64_t fromMillihertz = 0;
    std::int64_t toMillihertz = 0;
    std::int32_t fromMicrowatts = 0;
    std::int32_t toMicrowatts = 0;
    bool spansPower = false;
    SweepSpacing spacing = SweepSpacing::Linear;

    bool operator==(const SweepOutline &) const = default;
};

// The engine's count of where it is, copied at every point it sends.
struct SweepPosition {
    std::int64_t millihertz = 0;
    std::int32_t microwatts = 0;
    std::int64_t sent = 0;  // since the start, this point included; 0 before the first
    std::int64_t index = 0; // in its run, from 0
    std::int64_t run = 0;   // from 0

    bool operator==(const SweepPosition &) const = default;
};

// A run longer than this is not stepped through to count it: its length is worked out from
// start, step and stop, which may miss the last point by one where the sums round.
inline constexpr std::int64_t CountedRunPoints = 1'000'000;

SweepOutline outlineOf(const SweepPlan &plan);
// The Sweep page's own sweep, from its fields as validated at its start.
SweepOutline outlineOf(const SweepInputs &validated);

// Point `point` of `of` (from 1), run `run` of `runs` (from 1; runs 0: until stopped).
struct SweepPlace {
    std::int64_t point = 0;
    std::int64_t of = 0;
    std::int64_t run = 0;
    int runs = 0;

    bool operator==(const SweepPlace &) const = default;
};

// Where a position stands in its sweep; nothing sent yet is point 0.
SweepPlace placeOf(const SweepOutline &outline, const SweepPosition &position);

} // namespace dds::control
