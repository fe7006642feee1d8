/*
 * Checks how a sweep steps its frequency in megahertz and how a point becomes the millihertz that
 * are sent. The helper replays a sweep by feeding each point back into nextSweepFrequency and
 * returning to the start when no next point comes; the sequence tests compare its list with
 * expected values. Points are carried as doubles, so the tests also pin down the rounding this
 * brings.
 */
#include "control/sweep_rule.h"

#include "entry/number_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dds::control::nextSweepFrequency;
using dds::control::sweepPointFrequency;
using dds::entry::StrToFloat;

// The points a sweep sends, from its validated texts, as Start and the ticks form them.
std::vector<double> sweepPoints(const std::string &start, const std::string &step,
                                const std::string &stop, std::size_t count) {
    std::vector<double> points;
    double current = static_cast<double>(StrToFloat(start));
    points.push_back(current);
    while (points.size() < count) {
        // Step and stop go in as parsed, but current has already been rounded to double, so its
        // error carries into the next point.
        const auto next = nextSweepFrequency(current, StrToFloat(step), StrToFloat(stop));
        current = next ? *next : static_cast<double>(StrToFloat(start));
        points.push_back(current);
    }
    return points;
}

struct SequenceCase {
    std::string start, step, stop;
    std::vector<double> expected;
};

std::vector<double> initialTextsSequence() {
    std::vector<double> points;
    for (int mhz = 1; mhz <= 149; ++mhz)
        points.push_back(mhz);
    points.push_back(1);
    points.push_back(2);
    return points;
}

TEST(SweepRule, SequencesWrapBeforeTheStop) {
    // The stop itself is not sent: 1/1/150 ends at 149 because 149 + 1 reaches 150. A start above
    // the stop, or a first step that reaches it, leaves the start repeating.
    const SequenceCase cases[] = {
        {"1", "1", "150", initialTextsSequence()}, {"1", "0.5", "3", {1, 1.5, 2, 2.5, 1, 1.5}},
        {"1", "1", "2.5", {1, 2, 1, 2}},           {"150", "1", "100", {150, 150, 150, 150}},
        {"100", "100", "200", {100, 100, 100}},    {"1", "200", "200", {1, 1, 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sweepPoints(c.start, c.step, c.stop, c.expected.size()), c.expected)
            << c.start << "/" << c.step << "/" << c.stop;
}

// Repeated addition of a step that binary cannot hold: 1 + 39 × 0.1 lands just below 4.9
// and is sent, one point more than decimal arithmetic would give.
TEST(SweepRule, InexactStepAccumulates) {
    const auto points = sweepPoints("1", "0.1", "4.9", 42);
    ASSERT_LT(points[39], 4.9);
    EXPECT_GT(points[39], 4.89);
    EXPECT_EQ(sweepPointFrequency(points[39]), 4'899'999'999);
    EXPECT_EQ(points[40], 1.0);
    // The sum is formed in extended precision and only then rounded to double.
    EXPECT_EQ(points[41], static_cast<double>(1.0L + StrToFloat("0.1")));

    const auto twoTenths = sweepPoints("1", "0.2", "1.4", 4);
    EXPECT_GT(twoTenths[2], 1.39);
    EXPECT_EQ(twoTenths[3], 1.0);
}

TEST(SweepRule, PointFrequencyTruncatesFromTheDouble) {
    const std::pair<double, std::int64_t> cases[] = {
        {static_cast<double>(StrToFloat("1.9")), 1'899'999'999},
        {1, 1'000'000'000},
        {2.5, 2'500'000'000},
        {149, 149'000'000'000},
        {200, 200'000'000'000},
    };
    for (const auto &[megahertz, millihertz] : cases)
        EXPECT_EQ(sweepPointFrequency(megahertz), millihertz) << megahertz;
}

TEST(SweepRule, TinyStepStillAdvances) {
    const double start = 1;
    // A step of 0.0000001 MHz is 100 mHz, which a double near 1 can still hold.
    const auto next = nextSweepFrequency(start, StrToFloat("0.0000001"), StrToFloat("150"));
    ASSERT_TRUE(next);
    EXPECT_GT(*next, start);
    EXPECT_EQ(sweepPointFrequency(*next), 1'000'000'100);
}

} // namespace
