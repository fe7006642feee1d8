#include "control/pll_settings.h"

#include <gtest/gtest.h>

namespace {

struct PllCase {
    int multiplierItem;
    int pumpItem;
    int multiplier;
    int pumpIndex;
};

TEST(PllSettings, ItemsToWireValues) {
    const PllCase cases[] = {
        {2, 3, 5, 3},   // "5 x", "150 uA": the layout's defaults
        {0, 0, 0, 0},   // "Disabled", "75 uA"
        {1, 1, 4, 1},   // "4 x", "100 uA"
        {17, 2, 20, 2}, // "20 x", "125 uA"
        {12, 3, 15, 3},
        // Nothing selected, or an item the lists do not have: the default item.
        {-1, -1, 5, 3},
        {18, 4, 5, 3},
        {0, -1, 0, 3},
    };
    for (const auto &c : cases) {
        const auto pll = dds::control::pllSettings(c.multiplierItem, c.pumpItem);
        EXPECT_EQ(pll.multiplier, c.multiplier) << c.multiplierItem;
        EXPECT_EQ(pll.pumpIndex, c.pumpIndex) << c.pumpItem;
    }
}

} // namespace
