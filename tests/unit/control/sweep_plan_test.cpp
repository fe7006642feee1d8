// SPDX-License-Identifier: MIT
// Sweeps beyond the page's: every point worked out before the first is sent.
#include "control/sweep_plan.h"
#include "support/control_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace dds::control;
namespace cc = control_cases;
// Checks the planner that turns a sweep definition into a full cycle of points or a refusal. A
// table of definitions gives the expected points, and each planned report must match its own
// point's values. Step sweeps are also held against the reports of the shared page cases. The
// remaining tests cover the refusal texts, the point count of a finite sweep, and which
// definitions count as the page's own sweep.
constexpr std::int64_t MHz = cc::MHz;

struct Expected {
    std::int64_t millihertz;
    std::int32_t microwatts;
    int dwellMs;
};

// A cycle is one pass over the points, before any repeat; endsOnFirst tells that a finite sweep
// closes on the first point again. An empty kind means the description is not checked.
struct PlanCase {
    const char *name;
    SweepDefinition definition;
    std::vector<Expected> cycle;
    bool endsOnFirst = false;
    const char *kind = "";
};

// Gives nested braces their element type, so {12.5e6L, 5, 15} reads as a frequency in Hz, a power
// in dBm and a dwell in ms; an empty third brace leaves the dwell to the sweep.
std::vector<ListPoint> list(std::initializer_list<ListPoint> points) {
    return points;
}

const std::vector<PlanCase> &planCases() {
    // Frequencies are rounded to the nearest millihertz, as 1'666'666'666.7 becomes 1'666'666'667,
    // but powers are cut down: -7 dBm is 199.5 µW and goes out as 199. A triangle of 4 points has
    // a cycle of 2 * 4 - 2 = 6. A level sweep includes its stop, while the step sweep from 1 by
    // 0.5 to 3 MHz ends at 2.5.
    static const std::vector<PlanCase> cases = {
        {"log: round values stay round",
         {PointsSweep{1e6L, 100e6L, 3, SweepSpacing::Logarithmic, 0}, 50},
         {{1 * MHz, 1000, 50}, {10 * MHz, 1000, 50}, {100 * MHz, 1000, 50}},
         false,
         "log frequency sweep, 3 points"},
        {"linear, both ends included, rounded to the millihertz",
         {PointsSweep{1e6L, 2e6L, 4, SweepSpacing::Linear, 10}, 10},
         {{1 * MHz, 10'000, 10},
          {1'333'333'333, 10'000, 10},
          {1'666'666'667, 10'000, 10},
          {2 * MHz, 10'000, 10}}},
        {"linear downwards",
         {PointsSweep{1e6L, 3e6L, 3, SweepSpacing::Linear, -10}, 20, SweepShape::Sawtooth,
          SweepDirection::Down},
         {{3 * MHz, 100, 20}, {2 * MHz, 100, 20}, {1 * MHz, 100, 20}},
         false,
         "linear frequency sweep, 3 points, down"},
        {"triangle: the ends are not repeated",
         {PointsSweep{1e6L, 4e6L, 4, SweepSpacing::Linear, 0}, 10, SweepShape::Triangle},
         {{1 * MHz, 1000, 10},
          {2 * MHz, 1000, 10},
          {3 * MHz, 1000, 10},
          {4 * MHz, 1000, 10},
          {3 * MHz, 1000, 10},
          {2 * MHz, 1000, 10}},
         true,
         "linear frequency sweep, 4 points, triangle"},
        {"level: the stop included, powers as the Manual page converts them",
         {LevelSweep{100e6L, -10, -7, 1.5}, 100},
         {{100 * MHz, 100, 100}, {100 * MHz, 141, 100}, {100 * MHz, 199, 100}}},
        {"level downwards from start to stop",
         {LevelSweep{10e6L, 10, 8, 1}, 100},
         {{10 * MHz, 10'000, 100}, {10 * MHz, 7943, 100}, {10 * MHz, 6309, 100}}},
        {"list with dwells of its own",
         {ListSweep{list({{12.5e6L, 5, 15}, {100e6L, 0, {}}, {1e6L, -25, 60'000}})}, 40},
         {{12'500'000'000, 3162, 15}, {100 * MHz, 1000, 40}, {1 * MHz, 3, 60'000}},
         false,
         "list sweep, 3 points"},
        {"step: the page's points, with its time",
         {StepSweep{{"100", "10", "1", "0.5", "3"}}},
         {{1 * MHz, 10'000, 100},
          {1'500'000'000, 10'000, 100},
          {2 * MHz, 10'000, 100},
          {2'500'000'000, 10'000, 100}},
         false,
         "step frequency sweep, 4 points"},
    };
    return cases;
}

// Its instantiated tests run under the name Sweeps/Plans, apart from the plain tests of the suite
// Plans below.
class Plans : public testing::TestWithParam<PlanCase> {};

TEST_P(Plans, GiveThePointsInOrder) {
    const PlanCase &c = GetParam();
    const SweepPlanResult result = planSweep(c.definition);
    ASSERT_TRUE(result.plan) << result.refused->message;
    // Points are compared as text, so a failure prints readable values, and a missing or extra
    // point fails as well.
    std::vector<std::string> got, want;
    for (const PlannedPoint &p : result.plan->cycle) {
        got.push_back(std::to_string(p.millihertz) + " mHz " + std::to_string(p.microwatts) +
                      " uW " + std::to_string(p.dwellMs) + " ms");
        // The report is checked against the planned values, not the table's, so a point's numbers
        // and its bytes must agree.
        EXPECT_EQ(cc::hex(p.report), cc::hex(cc::output(p.millihertz, p.microwatts)));
    }
    for (const Expected &e : c.cycle)
        want.push_back(std::to_string(e.millihertz) + " mHz " + std::to_string(e.microwatts) +
                       " uW " + std::to_string(e.dwellMs) + " ms");
    EXPECT_EQ(got, want);
    EXPECT_EQ(result.plan->endsOnFirst, c.endsOnFirst);
    if (*c.kind) {
        EXPECT_EQ(result.plan->kind, c.kind);
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, Plans, testing::ValuesIn(planCases()),
                         [](const testing::TestParamInfo<PlanCase> &info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and needs them unique. "log: round values stay round" becomes
                             // "log__round_values_stay_round", so two cases must differ in more
                             // than punctuation.
                             std::string name;
                             // The cast below is needed because std::isalnum is undefined for a
                             // negative char.
                             for (const char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The step sweep's points are the very reports the page's ticks send, for every case of the
// shared table (one run, up to the wrap), from the fields as the page leaves them.
TEST(Plans, AStepSweepIsThePagesTicks) {
    for (const cc::SweepCase &c : cc::sweepCases()) {
        SCOPED_TRACE(c.name);
        const SweepPlanResult result = planSweep({StepSweep{c.textsAfter}});
        // A step far below the span has more points to a run than a sweep may.
        if (result.refused && result.refused->message.starts_with("more than"))
            continue;
        // A refusal for any reason other than too many points fails here.
        ASSERT_TRUE(result.plan);
        // The table gives the first points (some up to the wrap and beyond); the plan one run.
        const auto expected = cc::sweepReports(c);
        const std::size_t common = std::min(result.plan->cycle.size(), expected.size());
        // With nothing in common the loop below would compare nothing and pass.
        ASSERT_GE(common, 1U);
        for (std::size_t i = 0; i < common; ++i)
            EXPECT_EQ(cc::hex(result.plan->cycle[i].report), cc::hex(expected[i])) << i;
    }
}

struct RefusedCase {
    const char *name;
    SweepDefinition definition;
    const char *message;
};

TEST(Plans, ARefusedSweepSaysWhichPointAndWhy) {
    // Points are numbered from 1 and the first bad one is named: from 8 by 1 the powers are 8, 9,
    // 10, 11, so point 4 is refused. The limit is 10000 points, and 1 to 150 MHz by 0.0001 would
    // need about 1.49 million.
    const RefusedCase cases[] = {
        {"frequency",
         {ListSweep{list({{1e6L, 0, {}}, {2e6L, 0, {}}, {250e6L, 0, {}}})}},
         "point 3: frequency 250 MHz not in 1 to 200 MHz"},
        {"power",
         {ListSweep{list({{1e6L, 12, {}}})}},
         "point 1: power 12 dBm not in -25 to 10 dBm"},
        {"dwell",
         {ListSweep{list({{1e6L, 0, {}}, {1e6L, 0, 5}})}},
         "point 2: dwell 5 ms not in 10 to 60000 ms"},
        {"sweep dwell",
         {PointsSweep{1e6L, 2e6L, 2}, 60'001},
         "point 1: dwell 60001 ms not in 10 to 60000 ms"},
        {"below 1 MHz after rounding",
         {PointsSweep{0.9999999e6L, 2e6L, 2}},
         "point 1: frequency 0.9999999 MHz not in 1 to 200 MHz"},
        {"one point", {PointsSweep{1e6L, 2e6L, 1}}, "a sweep by points needs at least 2 points"},
        {"too many points", {PointsSweep{1e6L, 2e6L, 10'001}}, "more than 10000 points"},
        {"empty list", {ListSweep{}}, "the list has no points"},
        {"level step", {LevelSweep{1e6L, 0, 5, 0}}, "the power step must be above 0 dB"},
        {"level beyond 10 dBm",
         {LevelSweep{1e6L, 8, 11, 1}},
         "point 4: power 11 dBm not in -25 to 10 dBm"},
        {"step sweep too fine",
         {StepSweep{{"10", "0", "1", "0.0001", "150"}}},
         "more than 10000 points from start to stop"},
        {"step sweep field",
         {StepSweep{{"5", "0", "1", "1", "150"}}},
         "time '5' not in 10 to 60000 ms"},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        const SweepPlanResult result = planSweep(c.definition);
        EXPECT_FALSE(result.plan);
        ASSERT_TRUE(result.refused);
        // The whole message is compared, so a change of wording in the planner must be made here
        // too.
        EXPECT_EQ(result.refused->message, c.message);
    }
}

TEST(Plans, CountsThePointsOfAFiniteSweep) {
    // The cycle has 6 points, so two runs make 12, and the return to the first point makes 13.
    SweepDefinition triangle{PointsSweep{1e6L, 4e6L, 4}, 10, SweepShape::Triangle};
    triangle.runs = 2;
    const auto plan = planSweep(triangle).plan;
    ASSERT_TRUE(plan);
    // 1 2 3 4 3 2 | 1 2 3 4 3 2 | 1
    EXPECT_EQ(plannedPointCount(*plan), 13U);
    // Zero runs means the sweep goes on until stopped, so it has no count.
    triangle.runs = 0;
    EXPECT_EQ(plannedPointCount(*planSweep(triangle).plan), std::nullopt);
}

} // namespace

// Only the stepped sweep as the page runs it is the page's own: any other kind, shape,
// direction or end makes it a plan.
TEST(Plans, ThePagesOwnSweep) {
    const SweepDefinition page{StepSweep{}};
    EXPECT_TRUE(isPageSweep(page));
    SweepDefinition dwell = page;
    dwell.dwellMs = 20; // a step sweep's dwell is the page's time
    EXPECT_TRUE(isPageSweep(dwell));

    struct Case {
        const char *name;
        SweepDefinition definition;
    };
    // Each entry departs from the page's sweep in one respect. The 1000 is only there to reach the
    // later fields: the dwell check above shows that a dwell alone does not make a step sweep a
    // plan.
    const std::vector<Case> plans = {
        {"points", SweepDefinition{PointsSweep{}}},
        {"level", SweepDefinition{LevelSweep{}}},
        {"list", SweepDefinition{ListSweep{{{1e6L, 0, std::nullopt}}}}},
        {"triangle", SweepDefinition{StepSweep{}, 1000, SweepShape::Triangle}},
        {"down", SweepDefinition{StepSweep{}, 1000, SweepShape::Sawtooth, SweepDirection::Down}},
        {"once", SweepDefinition{StepSweep{}, 1000, SweepShape::Sawtooth, SweepDirection::Up, 1}},
    };
    for (const Case &c : plans)
        EXPECT_FALSE(isPageSweep(c.definition)) << c.name;
}
