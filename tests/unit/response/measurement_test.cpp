// SPDX-License-Identifier: MIT
// A point's readings as one level (the mean of their power, their range in dB), and the
// CSV a run writes.

#include "response/measurement.h"
#include "response/response_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using dds::response::levelOf;
using dds::response::Measurement;

// Lists of dBm readings go through levelOf and are compared with levels worked out by hand in
// milliwatts, and finished points go through responseCsv and hertzText and are compared as exact
// text. The two halves share no state: the CSV rows are written out as literal measurements, not
// computed by levelOf.
struct LevelCase {
    const char *name;
    std::vector<double> readings;
    double dbm;
    double spread;
};

TEST(ResponseLevel, MeanOfThePowerAndRangeInDb) {
    const std::vector<LevelCase> cases = {
        {"one reading is itself", {-3.217}, -3.217, 0},
        {"equal readings", {-10, -10, -10}, -10, 0},
        // 1 mW and 0.1 mW average to 0.55 mW: -2.596 dBm, not the -5 dBm of a mean of dB.
        {"0 and -10 dBm", {0, -10}, 10 * std::log10(0.55), 10},
        {"a noisy meter",
         {-20.5, -19.5, -20, -20},
         10 * std::log10((std::pow(10, -2.05) + std::pow(10, -1.95) + 2 * std::pow(10, -2.0)) / 4),
         1},
        {"far apart", {10, -90}, 10 * std::log10((10 + 1e-9) / 2), 100},
    };
    // The level passes through powers and a logarithm, so it gets a tolerance of 1e-9 dB. The
    // spread is highest minus lowest, as in -19.5 - -20.5 = 1.
    for (const LevelCase &c : cases) {
        const auto level = levelOf(c.readings);
        ASSERT_TRUE(level) << c.name;
        EXPECT_NEAR(level->dbm, c.dbm, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(level->spreadDb, c.spread) << c.name;
    }
}

// One bad reading spoils the whole list. Minus infinity is zero power, so averaging it with -3 dBm
// would give a plausible -6.01 dBm; the readings themselves have to be tested, not just the
// result.
TEST(ResponseLevel, NoLevelFromNothingOrANonNumber) {
    EXPECT_FALSE(levelOf({}));
    EXPECT_FALSE(levelOf({-3, std::numeric_limits<double>::quiet_NaN()}));
    EXPECT_FALSE(levelOf({std::numeric_limits<double>::infinity()}));
    EXPECT_FALSE(levelOf({-std::numeric_limits<double>::infinity(), -3}));
}

TEST(ResponseCsv, RowsInOrderWithOrWithoutTheReference) {
    // The last point has no reference, and its level of -0.0001 must round to 0.000 without a
    // minus sign.
    const std::vector<Measurement> points = {
        {1'000'000'000, 1000, -3.2174, 0.25, -1.5, -1.7174},
        {12'500'000'000, 1000, -40, 0, -2.0004, -37.9996},
        {1'899'999'999, 1000, -0.0001, 0.1, {}, {}},
    };
    EXPECT_EQ(dds::response::responseCsv(points, false), "frequency_Hz,level_dBm,spread_dB\n"
                                                         "1000000,-3.217,0.250\n"
                                                         "12500000,-40.000,0.000\n"
                                                         "1899999.999,0.000,0.100\n");
    // A missing reference leaves two empty fields, so each row keeps five columns.
    EXPECT_EQ(dds::response::responseCsv(points, true),
              "frequency_Hz,level_dBm,spread_dB,reference_dBm,response_dB\n"
              "1000000,-3.217,0.250,-1.500,-1.717\n"
              "12500000,-40.000,0.000,-2.000,-38.000\n"
              "1899999.999,0.000,0.100,,\n");
    EXPECT_EQ(dds::response::responseCsv({}, false), "frequency_Hz,level_dBm,spread_dB\n");
}

// Integer millihertz become hertz with trailing zeros dropped: 1'000'010 gives 1000.01, and a
// whole number has no decimal point.
TEST(ResponseCsv, FrequencyToTheMillihertz) {
    using dds::response::hertzText;
    EXPECT_EQ(hertzText(200'000'000'000), "200000000");
    EXPECT_EQ(hertzText(1'500), "1.5");
    EXPECT_EQ(hertzText(1'000'001), "1000.001");
    EXPECT_EQ(hertzText(1'000'010), "1000.01");
}

} // namespace
