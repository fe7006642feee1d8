// SPDX-License-Identifier: MIT
#include "entry/frequency_units.h"
#include "entry/power_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dds::entry {
namespace {

// Powers are sent as DbmToMicrowatts truncated toward zero, so an integral exponent must
// give an exact power of ten: 99.999... µW would go out as 99.
TEST(DbmToMicrowatts, TruncatesToTheSentMicrowatts) {
    const std::vector<std::pair<double, std::int64_t>> cases{
        {10, 10000}, {5, 3162}, {3, 1995}, {0, 1000},    {-3, 501},
        {-10, 100},  {-20, 10}, {-25, 3},  {-0.0, 1000}, {9.99, 9977},
        {-24.99, 3}, {1, 1258}, {-1, 794}, {2.5, 1778},  {-15, 31},
    };
    for (const auto &[dbm, microwatts] : cases) {
        EXPECT_EQ(truncateToInt64(DbmToMicrowatts(dbm)), microwatts) << dbm << " dBm";
    }
}

TEST(DbmToMicrowatts, GivesExactPowersOfTenForIntegralExponents) {
    EXPECT_EQ(DbmToMicrowatts(10), 10000.0L);
    EXPECT_EQ(DbmToMicrowatts(0), 1000.0L);
    EXPECT_EQ(DbmToMicrowatts(-10), 1000.0L / 10.0L);
    EXPECT_EQ(DbmToMicrowatts(-20), 1000.0L / 100.0L);
    EXPECT_GE(DbmToMicrowatts(-10), 100.0L);
    EXPECT_GE(DbmToMicrowatts(-20), 10.0L);
}

// Values far outside the fields' range must not hang the repeated multiplication.
TEST(DbmToMicrowatts, SurvivesAbsurdValues) {
    EXPECT_TRUE(std::isinf(DbmToMicrowatts(1e300)));
    EXPECT_EQ(DbmToMicrowatts(-1e300), 0.0L);
    EXPECT_TRUE(std::isinf(DbmToMicrowatts(INFINITY)));
    EXPECT_EQ(DbmToMicrowatts(-INFINITY), 0.0L);
    EXPECT_TRUE(std::isnan(DbmToMicrowatts(NAN)));
}

TEST(MicrowattsToDbm, ConvertsReportedPowers) {
    const std::vector<std::pair<double, long double>> cases{
        {10000, 10.0L}, {1000, 0.0L},       {3162, 4.99962L}, {3, -25.22879L},
        {1, -30.0L},    {65535, 18.16473L}, {100, -10.0L},
    };
    for (const auto &[microwatts, dbm] : cases) {
        EXPECT_NEAR(static_cast<double>(MicrowattsToDbm(microwatts)), static_cast<double>(dbm),
                    5e-6)
            << microwatts << " uW";
    }
    EXPECT_EQ(MicrowattsToDbm(10000), 10.0L);
    EXPECT_EQ(MicrowattsToDbm(1000), 0.0L);
    EXPECT_TRUE(std::isinf(MicrowattsToDbm(0)));
}

} // namespace
} // namespace dds::entry
