// SPDX-License-Identifier: MIT
#include "page_checks.h"

namespace {

using namespace control_cases;
using dds::control::manualSet;

// The loop covers what a shared case can show: validated texts, then the reports as one ordered
// list, so a swapped or extra report fails too.
TEST(ManualPage, TextsAndReportsInOrder) {
    for (const ManualCase &c : manualCases()) {
        SCOPED_TRACE(c.name);
        const auto result = manualSet(c.inputs);
        EXPECT_FALSE(result.error);
        expectValidated(result.frequency, c.inputs.frequency, c.frequencyAfter);
        expectValidated(result.power, c.inputs.power, c.powerAfter);
        EXPECT_EQ(hex(result.reports), hex(c.reports));
        EXPECT_EQ(result.sweepStartEnabled, c.inputs.controlItem == Software);
    }
}

// Behind 00 and the code 20 come five frequency bytes and two power bytes, low byte first:
// 02E90EDD00 hex is 12,500,000,000 mHz, and 0C5A hex is 3162 uW for 5 dBm.
TEST(ManualPage, TheOverviewExampleOnTheWire) {
    const auto result = manualSet({"12.5", UnitMHz, "5", Internal, Software});
    ASSERT_EQ(result.reports.size(), 3u);
    EXPECT_EQ(hex(result.reports[2]), "00 20 00 DD 0E E9 02 5A 0C");
}

TEST(ManualPage, SweepStartOnlyUnderSoftwareControl) {
    EXPECT_TRUE(dds::control::isSoftwareControl(Software));
    EXPECT_FALSE(dds::control::isSoftwareControl(FrontPanel));
    EXPECT_FALSE(dds::control::isSoftwareControl(NoItem));
    EXPECT_EQ(manualSet({"1", UnitMHz, "10", Internal, NoItem}).sweepStartEnabled, false);
}

} // namespace
