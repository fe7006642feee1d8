// SPDX-License-Identifier: MIT
#include "page_checks.h"

#include <vector>

namespace {

using namespace control_cases;
using dds::control::SweepInputs;
using dds::control::sweepStart;
using dds::control::sweepTick;

// Checks the five fields Start validates, each against what was typed and what should stand there
// afterwards. It serves both the runs that begin and those that end with an error.
void expectStartTexts(const dds::control::SweepFields &fields, const SweepInputs &in,
                      const SweepInputs &after) {
    expectValidated(fields.time, in.time, after.time);
    expectValidated(fields.power, in.power, after.power);
    expectValidated(fields.start, in.start, after.start);
    expectValidated(fields.step, in.step, after.step);
    expectValidated(fields.stop, in.stop, after.stop);
}

// Start, then ticks over the texts Start left (the fields are disabled while it runs),
// until as many points as the case lists.
TEST(SweepPage, StartThenTicks) {
    for (const SweepCase &c : sweepCases()) {
        SCOPED_TRACE(c.name);
        const auto start = sweepStart(c.inputs);
        ASSERT_FALSE(start.error);
        expectStartTexts(start.fields, c.inputs, c.textsAfter);
        EXPECT_EQ(start.interval, c.interval);
        ASSERT_TRUE(start.point);

        // Start sends the first point itself, so the list begins with its report and a case with
        // one point needs no tick.
        Reports sent = {start.point->report};
        // The exact double is carried from point to point, not the rounded millihertz value,
        // because the next point is added onto it.
        double current = start.point->frequency;
        while (sent.size() < c.millihertz.size()) {
            const auto tick = sweepTick(current, c.textsAfter);
            ASSERT_FALSE(tick.error);
            ASSERT_TRUE(tick.point);
            // A tick reads start, step and stop as they stand and must not mark them validated,
            // unlike the time and power.
            EXPECT_FALSE(tick.fields.start.validated || tick.fields.step.validated ||
                         tick.fields.stop.validated);
            sent.push_back(tick.point->report);
            current = tick.point->frequency;
        }
        EXPECT_EQ(hex(sent), hex(sweepReports(c)));
    }
}

// The texts are still validated when the time stops the sweep, but neither an interval nor a point
// may come out, so nothing would be sent or scheduled.
TEST(SweepPage, StartThatEndsWithAnError) {
    for (const SweepErrorCase &c : sweepErrorCases()) {
        SCOPED_TRACE(c.name);
        const auto start = sweepStart(c.inputs);
        EXPECT_EQ(start.error, c.error);
        expectStartTexts(start.fields, c.inputs, c.textsAfter);
        EXPECT_FALSE(start.interval);
        EXPECT_FALSE(start.point);
    }
}

// A tick validates the time and power again (and may replace them) but never gives an
// interval; the point takes the power as validated.
TEST(SweepPage, TickRevalidatesTimeAndPower) {
    // From 1 with a step of 1 the next point is 2 MHz. The time 5 falls back to 1000 and the power
    // 12 to 10 dBm, which is the 10,000 uW in the expected report.
    const auto tick = sweepTick(1, {"5", "12", "1", "1", "150"});
    ASSERT_FALSE(tick.error);
    expectValidated(tick.fields.time, "5", "1000");
    expectValidated(tick.fields.power, "12", "10");
    ASSERT_TRUE(tick.point);
    EXPECT_EQ(tick.point->frequency, 2.0);
    EXPECT_EQ(hex(tick.point->report), hex(output(2 * MHz, 10'000)));
}

// Repeated addition, not start + k × step: 1 + 39 × 0.1 lies just below 4.9 and is sent.
TEST(SweepPage, InexactStepAccumulates) {
    const SweepInputs texts = {"1000", "10", "1", "0.1", "4.9"};
    double current = sweepStart(texts).point->frequency;
    for (int k = 1; k <= 39; ++k)
        current = sweepTick(current, texts).point->frequency;
    // The two bounds show that the sum has reached the last point before the stop, not wrapped
    // early.
    EXPECT_LT(current, 4.9);
    EXPECT_GT(current, 4.89);
    // One more step would give about 5.0, past the stop of 4.9, so the tick returns to the start.
    EXPECT_EQ(sweepTick(current, texts).point->frequency, 1.0);
}

TEST(SweepPage, TickOverTextsThatAreNotNumbers) {
    struct Case {
        SweepInputs texts;
        std::string error;
    };
    // In the third row 1 + 1 reaches the stop of 2, where the sweep goes back to its start, so the
    // start text is needed and "x" is reported.
    const Case cases[] = {
        {{"1000", "10", "1", "abc", "150"}, "'abc' is not a valid floating point value"},
        {{"1000", "10", "1", "1", ""}, "'' is not a valid floating point value"},
        {{"1000", "10", "x", "1", "2"}, "'x' is not a valid floating point value"},
    };
    for (const auto &c : cases) {
        const auto tick = sweepTick(1, c.texts);
        EXPECT_EQ(tick.error, c.error);
        EXPECT_FALSE(tick.point);
        // Time and power are validated before the other texts are read, so both are marked even
        // though the tick ends with an error.
        EXPECT_TRUE(tick.fields.time.validated && tick.fields.power.validated);
    }
}

} // namespace
