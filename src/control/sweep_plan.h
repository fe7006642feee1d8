// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_page.h"
#include "protocol/report.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dds::control {

// Sweeps beyond the Sweep page's: every point worked out and checked before the first goes
// out, each the Manual page's output report (CMD_OUTPUT), one per dwell.

enum class SweepSpacing { Linear, Logarithmic };
enum class SweepShape { Sawtooth, Triangle };
enum class SweepDirection { Up, Down };

// The Sweep page's stepped sweep: start, start + step, ... while below the stop, as its
// ticks form them (the same doubles, so the same bytes).
struct StepSweep {
    SweepInputs fields; // as the page's fields; the time is the dwell

    bool operator==(const StepSweep &) const = default;
};

// From start to stop in a number of points, both ends included.
struct PointsSweep {
    long double startHz = 1e6L;
    long double stopHz = 150e6L;
    int points = 2;
    SweepSpacing spacing = SweepSpacing::Linear;
    double dbm = 10;

    bool operator==(const PointsSweep &) const = default;
};

// One frequency, the power from start to stop in steps (the stop included when a step lands
// on it).
struct LevelSweep {
    long double hertz = 100e6L;
    double startDbm = -25;
    double stopDbm = 10;
    double stepDbm = 1;

    bool operator==(const LevelSweep &) const = default;
};

struct ListPoint {
    long double hertz = 0;
    double dbm = 0;
    std::optional<int> dwellMs; // the sweep's dwell when left out

    bool operator==(const ListPoint &) const = default;
};

struct ListSweep {
    std::vector<ListPoint> points;

    bool operator==(const ListSweep &) const = default;
};

struct SweepDefinition {
    std::variant<StepSweep, PointsSweep, LevelSweep, ListSweep> what = StepSweep{};
    int dwellMs = 1000; // ignored by a step sweep, which has its own time
    SweepShape shape = SweepShape::Sawtooth;
    SweepDirection direction = SweepDirection::Up;
    int runs = 0; // 0: until stopped

    bool operator==(const SweepDefinition &) const = default;
};

// Whether the sweep is the Sweep page's own: its stepped sweep, sawtooth, up, until stopped.
// Such a sweep is started as the page's Start starts it (its bytes and its rhythm), not as
// a plan.
bool isPageSweep(const SweepDefinition &definition);

inline constexpr std::size_t MaxSweepPoints = 10'000;
inline constexpr int MinDwellMs = 10;
inline constexpr int MaxDwellMs = 60'000;

struct PlannedPoint {
    std::int64_t millihertz = 0;
    std::int32_t microwatts = 0;
    int dwellMs = 0;
    protocol::OutputReport report{};
};

// What the engine runs: one run's points in order, shape and direction applied. A triangle
// goes up and back down without repeating its ends, so a run that follows starts right after
// the turn; a sweep with a number of runs ends where it began (the first point once more).
struct SweepPlan {
    std::vector<PlannedPoint> cycle;
    bool endsOnFirst = false;
    int runs = 0;     // 0: until stopped
    std::string kind; // "log frequency sweep, 3 points", for whoever shows it
    // How the points are spaced, for whoever draws them on an axis.
    SweepSpacing spacing = SweepSpacing::Linear;
};

// Why a sweep is refused: the point (1 for the first, 0 for the sweep as a whole) and the
// words: "point 3: frequency 250 MHz not in 1 to 200 MHz".
struct PlanRefusal {
    std::size_t point = 0;
    std::string message;
};

struct SweepPlanResult {
    std::optional<SweepPlan> plan;
    std::optional<PlanRefusal> refused;
};

// Works out and checks every point: 1 to 200 MHz, -25 to 10 dBm, a dwell of 10 ms to 60 s,
// at most MaxSweepPoints. A computed frequency is rounded to the nearest millihertz (so
// round values stay round: 1 to 100 MHz in 3 log points gives 1, 10 and 100 MHz); a typed
// one likewise; a step sweep's are the page's. Powers convert from dBm as the Manual page
// converts them.
SweepPlanResult planSweep(const SweepDefinition &definition);

// How many points the plan sends in all; nothing when it runs until stopped.
std::optional<std::size_t> plannedPointCount(const SweepPlan &plan);

} // namespace dds::control
