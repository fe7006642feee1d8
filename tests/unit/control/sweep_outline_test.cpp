// SPDX-License-Identifier: MIT
// What a running sweep is, for the window to show: a run's length, its span, and where a
// point the engine counted stands.
#include "control/sweep_outline.h"
#include "support/control_cases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dds::control;
constexpr std::int64_t MHz = control_cases::MHz;

struct PageCase {
    const char *name;
    SweepInputs fields;
    std::int64_t points;
    std::int64_t firstMillihertz;
    std::int64_t lastMillihertz;
    std::int64_t slack = 0; // a run worked out, not stepped, may be one point off
};

// The run ends where the page's ticks wrap: by the same sums, not by start + k * step.
const PageCase pageCases[] = {
    {"initial texts", {}, 149, MHz, 149 * MHz},
    {"half steps", {"1000", "10", "1", "0.5", "3"}, 4, MHz, 2'500'000'000},
    {"stop between steps", {"1000", "10", "1", "1", "2.5"}, 2, MHz, 2 * MHz},
    // Steps a double cannot hold: the run is what the ticks' sums give.
    {"tenth steps", {"1000", "10", "1", "0.1", "2"}, 10, MHz, 1'900'000'000},
    {"start above stop", {"1000", "10", "150", "1", "100"}, 1, 150 * MHz, 150 * MHz},
    // Too long to step through: worked out from the fields.
    {"0.1 Hz steps",
     {"1000", "10", "1", "0.0000001", "200"},
     1'990'000'000,
     MHz,
     199'999'999'900,
     1},
};

// The page's own rule, tick by tick, up to the wrap.
std::int64_t ticksToWrap(const SweepInputs &fields) {
    const SweepStartResult start = sweepStart(fields);
    double current = start.point->frequency;
    std::int64_t points = 1;
    for (;;) {
        const double next = sweepTick(current, fields).point->frequency;
        if (!(next > current))
            return points;
        current = next;
        ++points;
    }
}

TEST(SweepOutline, PageSweepRunEndsWhereTheTicksWrap) {
    for (const PageCase &c : pageCases) {
        SCOPED_TRACE(c.name);
        const SweepOutline outline = outlineOf(c.fields);
        EXPECT_LE(std::abs(outline.pointsPerRun - c.points), c.slack) << outline.pointsPerRun;
        EXPECT_EQ(outline.fromMillihertz, c.firstMillihertz);
        EXPECT_LE(std::abs(outline.toMillihertz - c.lastMillihertz), c.slack * 100)
            << outline.toMillihertz;
        EXPECT_EQ(outline.kind,
                  "step frequency sweep, " + std::to_string(outline.pointsPerRun) + " points");
        EXPECT_EQ(outline.runs, 0);
        EXPECT_FALSE(outline.spansPower);
        if (c.slack == 0) {
            EXPECT_EQ(outline.pointsPerRun, ticksToWrap(c.fields));
        }
    }
}

SweepOutline planned(const SweepDefinition &definition) {
    const SweepPlanResult result = planSweep(definition);
    EXPECT_TRUE(result.plan.has_value());
    return result.plan ? outlineOf(*result.plan) : SweepOutline{};
}

std::vector<ListPoint> listOf(std::initializer_list<ListPoint> points) {
    return points;
}

TEST(SweepOutline, PlanSpansItsPointsInTheOrderItCoversThem) {
    // Up, down and log: a run's ends, in the sweep's order.
    const SweepOutline up = planned({PointsSweep{1e6L, 3e6L, 3, SweepSpacing::Linear, 0}, 50});
    EXPECT_EQ(std::pair(up.fromMillihertz, up.toMillihertz), std::pair(1 * MHz, 3 * MHz));
    SweepDefinition downward{PointsSweep{1e6L, 3e6L, 3, SweepSpacing::Linear, 0}, 50};
    downward.direction = SweepDirection::Down;
    const SweepOutline down = planned(downward);
    EXPECT_EQ(std::pair(down.fromMillihertz, down.toMillihertz), std::pair(3 * MHz, 1 * MHz));
    const SweepOutline log =
        planned({PointsSweep{1e6L, 100e6L, 3, SweepSpacing::Logarithmic, 0}, 50});
    EXPECT_EQ(log.spacing, SweepSpacing::Logarithmic);
    EXPECT_EQ(up.spacing, SweepSpacing::Linear);

    // A list that goes back and forth spans its lowest to its highest.
    const SweepOutline list =
        planned({ListSweep{listOf({{5e6L, 0, {}}, {1e6L, -10, {}}, {3e6L, -20, {}}})}, 50});
    EXPECT_EQ(std::pair(list.fromMillihertz, list.toMillihertz), std::pair(1 * MHz, 5 * MHz));
    EXPECT_EQ(list.kind, "list sweep, 3 points");
    EXPECT_EQ(list.pointsPerRun, 3);
    EXPECT_FALSE(list.spansPower);

    // A level sweep stays at one frequency: its span is its powers.
    const SweepOutline level = planned({LevelSweep{100e6L, -20, -10, 5}, 50});
    EXPECT_TRUE(level.spansPower);
    EXPECT_EQ(std::pair(level.fromMicrowatts, level.toMicrowatts), std::pair(10, 100));
    // A list at one frequency and one power has nothing to span.
    EXPECT_FALSE(planned({ListSweep{listOf({{5e6L, 0, {}}, {5e6L, 0, {}}})}, 50}).spansPower);
}

struct PlaceCase {
    const char *name;
    SweepPosition position;
    SweepPlace place;
};

TEST(SweepOutline, TriangleWithRunsClosesItsLastRunOnItsFirstPoint) {
    SweepDefinition definition{PointsSweep{1e6L, 3e6L, 3, SweepSpacing::Linear, 0}, 50};
    definition.shape = SweepShape::Triangle;
    definition.runs = 2;
    const SweepOutline outline = planned(definition);
    // 1 2 3 2 and back to 1: five points a run, the 1 shared with the next run.
    EXPECT_EQ(outline.pointsPerRun, 5);
    EXPECT_EQ(std::pair(outline.fromMillihertz, outline.toMillihertz), std::pair(1 * MHz, 3 * MHz));
    const PlaceCase cases[] = {
        {"nothing sent", {0, 0, 0, 0, 0}, {0, 5, 0, 2}},
        {"first point", {MHz, 0, 1, 0, 0}, {1, 5, 1, 2}},
        {"turn", {3 * MHz, 0, 3, 2, 0}, {3, 5, 1, 2}},
        {"second run", {MHz, 0, 5, 0, 1}, {1, 5, 2, 2}},
        {"closing point", {MHz, 0, 9, 0, 2}, {5, 5, 2, 2}},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeOf(outline, c.position), c.place);
    }

    // Until stopped, a triangle's run is its cycle, and runs count on.
    definition.runs = 0;
    const SweepOutline endless = planned(definition);
    EXPECT_EQ(endless.pointsPerRun, 4);
    EXPECT_EQ(placeOf(endless, {MHz, 0, 41, 0, 10}), (SweepPlace{1, 4, 11, 0}));
}

} // namespace
