// SPDX-License-Identifier: MIT
#include "plot/axis_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace dds::plot {
// Prints an AxisRange as min..max when a comparison fails, and checks how axis ticks are placed
// and labelled. gtest finds PrintTo by argument-dependent lookup, so it has to stay in the
// namespace of AxisRange. The step links the parts: niceStep gives round ones, linearTicks returns
// one with its values, and numberText and siText take one to choose the decimals. Tick tables go
// through expectValues, which allows a small tolerance, while the zero tick and the widened ranges
// are compared exactly.
void PrintTo(const AxisRange &range, std::ostream *out) {
    *out << range.min << ".." << range.max;
}
} // namespace dds::plot

using dds::plot::AxisRange;
using dds::plot::linearTicks;
using dds::plot::logTicks;
using dds::plot::niceRange;
using dds::plot::niceStep;
using dds::plot::numberText;
using dds::plot::siText;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

void expectValues(const std::vector<double> &actual, const std::vector<double> &expected) {
    ASSERT_EQ(actual.size(), expected.size());
    // The tolerance is relative, 1e-12 of the value; the added 1e-300 keeps it above zero where 0
    // is expected.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], std::abs(expected[i]) * 1e-12 + 1e-300) << i;
}

TEST(NiceStep, RoundsUpToOneTwoOrFiveTimesAPowerOfTen) {
    const struct {
        double rough, nice;
    } cases[] = {
        {0.9, 1},      {1, 1},       {1.01, 2}, {2, 2},  {3, 5},   {7, 10},
        {0.013, 0.02}, {4.2e6, 5e6}, {0, 1},    {-3, 1}, {NaN, 1}, {Inf, 1},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(niceStep(c.rough), c.nice) << c.rough;
}

// Where the ends differ, the steps match the span divided by one less than the count, rounded up:
// 110e6 / 6 is about 18.3e6, which becomes 20e6.
TEST(LinearTicks, MultiplesOfANiceStepInsideTheRange) {
    const struct {
        AxisRange range;
        int maxCount;
        std::vector<double> ticks;
        double step;
    } cases[] = {
        {{0, 10}, 6, {0, 2, 4, 6, 8, 10}, 2},
        {{0, 10}, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1},
        {{0, 10}, 3, {0, 5, 10}, 5},
        // The ends are ticks although 0.3 / 0.1 is not exactly 3.
        {{0.1, 0.3}, 3, {0.1, 0.2, 0.3}, 0.1},
        {{-1, 1}, 5, {-1, -0.5, 0, 0.5, 1}, 0.5},
        {{10e6, 120e6}, 7, {20e6, 40e6, 60e6, 80e6, 100e6, 120e6}, 20e6},
        {{1e6, 200e6}, 5, {0.0 + 50e6, 100e6, 150e6, 200e6}, 50e6},
        // Reversed ranges read the right way round.
        {{10, 0}, 3, {0, 5, 10}, 5},
        {{3, 3}, 5, {3}, 5},
    };
    for (const auto &c : cases) {
        const auto ticks = linearTicks(c.range, c.maxCount);
        SCOPED_TRACE(testing::Message() << c.range.min << ".." << c.range.max);
        expectValues(ticks.values, c.ticks);
        EXPECT_DOUBLE_EQ(ticks.step, c.step);
        EXPECT_LE(static_cast<int>(ticks.values.size()), c.maxCount);
    }
}

TEST(LinearTicks, ZeroIsExactlyZero) {
    const auto ticks = linearTicks({-0.3, 0.3}, 7);
    ASSERT_EQ(ticks.values.size(), 7u);
    // Adding 0.1 three times to -0.3 in doubles leaves about 2.8e-17, not 0, so this tick is
    // compared exactly.
    EXPECT_EQ(ticks.values[3], 0.0);
    EXPECT_EQ(numberText(ticks.values[3], ticks.step), "0.0");
}

TEST(LinearTicks, NoTicksForRangesThatAreNotNumbers) {
    EXPECT_TRUE(linearTicks({NaN, 1}, 5).values.empty());
    EXPECT_TRUE(linearTicks({0, Inf}, 5).values.empty());
    EXPECT_TRUE(linearTicks({0, 1}, 0).values.empty());
}

TEST(LinearTicks, AHugeRangeStaysWithinTheCount) {
    const auto ticks = linearTicks({-1e300, 1e300}, 5);
    EXPECT_GE(ticks.values.size(), 2u);
    EXPECT_LE(ticks.values.size(), 5u);
}

// Steps of 1, 2, 5 from 1e3 to 1e9 would make 19 ticks, more than 10, so only the 7 decades are
// left. A range starting at or below zero has no logarithm there and gives no ticks.
TEST(LogTicks, OneTwoFivePerDecadeWhenTheyFitElseDecades) {
    const struct {
        AxisRange range;
        int maxCount;
        std::vector<double> ticks;
    } cases[] = {
        {{1e6, 100e6}, 10, {1e6, 2e6, 5e6, 10e6, 20e6, 50e6, 100e6}},
        {{1e3, 1e9}, 10, {1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9}},
        // Too many decades: every second one.
        {{1, 1e10}, 6, {1, 1e2, 1e4, 1e6, 1e8, 1e10}},
        {{3e6, 40e6}, 10, {5e6, 10e6, 20e6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.min << ".." << c.range.max);
        expectValues(logTicks(c.range, c.maxCount).values, c.ticks);
    }
    EXPECT_TRUE(logTicks({0, 10}, 5).values.empty());
    EXPECT_TRUE(logTicks({-5, 10}, 5).values.empty());
}

TEST(NiceRange, WidensToTicks) {
    // A span of 3200 over 5 gaps is 640, rounded up to 1000, and the ends go out to multiples of
    // that: 6800 falls to 6000.
    EXPECT_EQ(niceRange({6800, 10000}, 6), (AxisRange{6000, 10000}));
    EXPECT_EQ(niceRange({6800, 68000}, 6), (AxisRange{0, 80000}));
    EXPECT_EQ(niceRange({-1.9, 0}, 6), (AxisRange{-2, 0}));
    // One value gets room around it.
    const AxisRange single = niceRange({8000, 8000}, 6);
    EXPECT_LT(single.min, 8000);
    EXPECT_GT(single.max, 8000);
    const AxisRange zero = niceRange({0, 0}, 6);
    EXPECT_LT(zero.min, 0);
    EXPECT_GT(zero.max, 0);
}

// A step of 500 needs no decimals, 0.5 one and 0.25 two. A value that rounds to zero loses its
// minus sign.
TEST(TickText, PlainNumbersCarryTheDecimalsOfTheStep) {
    EXPECT_EQ(numberText(8000, 500), "8000");
    EXPECT_EQ(numberText(-1.5, 0.5), "-1.5");
    EXPECT_EQ(numberText(0.25, 0.25), "0.25");
    EXPECT_EQ(numberText(-0.0000001, 0.5), "0.0");
}

// Trailing zeros go, so 1e6 with a step of 0.25e6 is "1 MHz". With a step of 0 the sample
// 123456.789 is cut to six significant digits, "123.457 kHz".
TEST(TickText, SiPrefixes) {
    const struct {
        double value;
        double step;
        const char *text;
    } cases[] = {
        {10e6, 10e6, "10 MHz"},    {100e3, 50e3, "100 kHz"}, {150e3, 50e3, "150 kHz"},
        {1.5e6, 0.5e6, "1.5 MHz"}, {1e6, 0.25e6, "1 MHz"},   {1.25e6, 0.25e6, "1.25 MHz"},
        {2.4e9, 0.2e9, "2.4 GHz"}, {0, 20e6, "0 Hz"},        {999, 1, "999 Hz"},
        {-20e6, 10e6, "-20 MHz"},  {2e6, 0, "2 MHz"},        {123.456789e3, 0, "123.457 kHz"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(siText(c.value, "Hz", c.step), c.text) << c.value;
    EXPECT_EQ(siText(5e-6, "W", 1e-6), "5 \u00b5W");
    EXPECT_EQ(siText(NaN, "Hz", 1), "nan Hz");
}

} // namespace
