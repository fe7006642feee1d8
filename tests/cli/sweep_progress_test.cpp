// SPDX-License-Identifier: MIT
// The progress line `dds-ctl sweep` keeps on a terminal.

#include "cli/sweep_progress.h"
#include "support/comma_locale.h"

#include <gtest/gtest.h>

namespace {

using dds::cli::progressLine;
using dds::cli::SweepProgressState;
using namespace std::chrono_literals;

TEST(SweepProgressLine, PointFrequencySentAndElapsed) {
    const std::pair<SweepProgressState, std::string> cases[] = {
        {{1, 20, 1.0, 1, std::nullopt, 0ms}, "point 1/20  1.0000000 MHz  sent 1  elapsed 0:00:00"},
        {{3, 4, 12.5, 45, 61, 83'999ms}, "point 3/4  12.5000000 MHz  sent 45/61  elapsed 0:01:23"},
        // A run too long to be planned has no length to show.
        {{14'000, std::nullopt, 149.9990001, 2'000'000'000, std::nullopt, 3'723'000ms},
         "point 14000  149.9990001 MHz  sent 2000000000  elapsed 1:02:03"},
        {{1, 1, 200.0, 1, 1, 360'000'000ms},
         "point 1/1  200.0000000 MHz  sent 1/1  elapsed 100:00:00"},
    };
    for (const auto &[state, line] : cases)
        EXPECT_EQ(progressLine(state), line);
}

struct Sent {
    double megahertz;
    std::int64_t count;
    std::int64_t point; // its place in the run, as shown
};

// The place in the run from the run's length, or, unknown, from the wrap to the first
// frequency; a count that jumps (points the display did not hear of) moves it as far.
TEST(SweepProgressLine, PlaceInTheRun) {
    const std::pair<std::optional<std::int64_t>, std::vector<Sent>> cases[] = {
        {3, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {1, 4, 1}, {3, 6, 3}, {2, 8, 2}}},
        // A level sweep: one frequency throughout, only the length tells the place.
        {3, {{100, 1, 1}, {100, 2, 2}, {100, 3, 3}, {100, 4, 1}}},
        {std::nullopt, {{1, 1, 1}, {1.5, 2, 2}, {2, 3, 3}, {1, 4, 1}, {2, 6, 3}, {1, 7, 1}}},
    };
    for (const auto &[cycle, points] : cases) {
        SweepProgressState state;
        state.cycle = cycle;
        for (const Sent &sent : points) {
            state = dds::cli::afterPoint(state, sent.megahertz, sent.count, points[0].megahertz);
            EXPECT_EQ(state.point, sent.point) << "point " << sent.count;
            EXPECT_EQ(state.sent, sent.count);
            EXPECT_EQ(state.megahertz, sent.megahertz);
        }
    }
}

class SweepProgressInCommaLocale : public CommaLocale {};

TEST_F(SweepProgressInCommaLocale, UsesThePoint) {
    EXPECT_EQ(progressLine({2, 3, 12.5, 2, std::nullopt, 1500ms}),
              "point 2/3  12.5000000 MHz  sent 2  elapsed 0:00:01");
}

} // namespace
