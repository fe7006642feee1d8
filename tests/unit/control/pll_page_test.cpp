// SPDX-License-Identifier: MIT
#include "control/pll_page.h"
#include "page_checks.h"

namespace {

using namespace control_cases;

// Checks the reports the PLL page's Set sends, their number and order included, and the mapping
// between list items and the values they stand for. The mapping is tried in both directions and
// with values no list offers.
TEST(PllPage, ConfigurationThenSampleClock) {
    for (const PllCase &c : pllCases()) {
        SCOPED_TRACE(c.name);
        const auto result = dds::control::pllSet(c.inputs);
        EXPECT_FALSE(result.error);
        EXPECT_EQ(hex(result.reports), (std::vector<std::string>{c.pll, c.sampleClock}));
    }
}

} // namespace

namespace {

using namespace dds::control;

// Every item of each list stands for one value and back; a value no list has has no item.
TEST(PllItems, EachValueHasItsItem) {
    // Starts at 1 because item 0 does not come back: it gives multiplier 0, which has no item.
    for (int item = 1; item < MultiplierItemCount; ++item)
        EXPECT_EQ(multiplierItemOf(multiplierOfItem(item)), item);
    EXPECT_EQ(multiplierOfItem(0), 0);
    EXPECT_EQ(multiplierOfItem(1), 4);
    EXPECT_EQ(multiplierOfItem(MultiplierItemCount - 1), 20);
    for (const int multiplier : {0, 3, 21, -4})
        EXPECT_EQ(multiplierItemOf(multiplier), std::nullopt) << multiplier;

    EXPECT_EQ(pumpItemOf(75), 0);
    EXPECT_EQ(pumpItemOf(150), DefaultPumpItem);
    EXPECT_EQ(sampleClockItemOf(400), 0);
    EXPECT_EQ(sampleClockItemOf(320), 1);
    // 76 is next to a real choice, so a near value must not be taken for it.
    for (const int other : {0, 50, 76, 200, 401})
        EXPECT_EQ(pumpItemOf(other), std::nullopt) << other;
    EXPECT_EQ(sampleClockItemOf(0), std::nullopt);

    EXPECT_EQ(pumpChoicesText(), "75, 100, 125 or 150 uA");
    EXPECT_EQ(sampleClockChoicesText(), "400 or 320 MHz");
}

} // namespace
