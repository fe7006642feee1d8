// SPDX-License-Identifier: MIT
#include "support/emulated_cable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using dds::test::DeviceUnderTest;
using dds::test::parseDeviceUnderTest;

// Checks the parts that stand between a generator's output and an emulated meter: the loss of the
// device under test, the parsing of its description, and the follower that picks the current
// output from a growing wire log.
TEST(DeviceUnderTest, BandPassIsThreeDecibelsDownAtItsEdges) {
    const DeviceUnderTest filter = *parseDeviceUnderTest("bandpass:10e6:1e6:2");
    EXPECT_NEAR(filter.responseDb(10e6), -2, 1e-9);
    // The edges sit geometrically around the centre, 1 MHz apart.
    const double low = (-1e6 + std::sqrt(1e12 + 4 * 1e14)) / 2;
    // low is about 9.512 MHz and the upper edge 10.512 MHz, whose product is the centre squared.
    // Half power costs 3.0103 dB on top of the 2 dB loss, so -5.0103 dB is expected.
    EXPECT_NEAR(filter.responseDb(low), -2 - 3.0103, 1e-3);
    EXPECT_NEAR(filter.responseDb(low + 1e6), -2 - 3.0103, 1e-3);
    // A single resonator of this width would be only about 25.5 dB down here, loss included, so
    // the bound demands steeper skirts.
    EXPECT_LT(filter.responseDb(20e6), -40);
    EXPECT_NEAR(parseDeviceUnderTest("through:1.5")->responseDb(123e6), -1.5, 1e-12);
}

TEST(DeviceUnderTest, BadTextIsRefused) {
    for (const char *text : {"", "through", "through:x", "bandpass:1e6:0:1", "bandpass:1e6:1e5",
                             "lowpass:1e6", "bandpass:-5:1:1"})
        EXPECT_FALSE(parseDeviceUnderTest(text).ok()) << text;
}

TEST(WireLogFollower, TakesTheLastOutputReportAsTheFileGrows) {
    const auto path = std::filesystem::path(testing::TempDir()) / "follower-wire.log";
    std::ofstream log(path);
    dds::test::WireLogFollower follower(path.string());
    EXPECT_FALSE(follower.last().has_value());

    // 12.5 MHz at 3162 µW (5 dBm), then a status poll and its answer, which change nothing.
    log << "0 # open sim\n"
        << "3 > 00 20 00 DD 0E E9 02 5A 0C\n"
        << "4 > 00 00 00 00 00 00 00 00 00\n"
        << "5 < 00 00 E8 76 48 17 10 27 D3\n"
        << std::flush;
    // Bytes are little-endian: 00 DD 0E E9 02 is 12500000000 mHz and 5A 0C is 3162 µW.
    auto last = follower.last();
    ASSERT_TRUE(last.has_value());
    EXPECT_DOUBLE_EQ(last->hertz, 12.5e6);
    EXPECT_NEAR(last->dbm, 5, 0.001);

    // A line cut in the middle counts once it is whole.
    log << "9 > 00 20 00 CA 9A 3B 00" << std::flush;
    // The power bytes are still missing, so the previous output holds.
    EXPECT_DOUBLE_EQ(follower.last()->hertz, 12.5e6);
    log << " E8 03\n" << std::flush;
    EXPECT_DOUBLE_EQ(follower.last()->hertz, 1e6);
    EXPECT_NEAR(follower.last()->dbm, 0, 1e-9);
}

} // namespace
