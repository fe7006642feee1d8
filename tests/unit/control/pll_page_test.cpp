// SPDX-License-Identifier: MIT
#include "page_checks.h"

namespace {

using namespace control_cases;

TEST(PllPage, ConfigurationThenSampleClock) {
    for (const PllCase &c : pllCases()) {
        SCOPED_TRACE(c.name);
        const auto result = dds::control::pllSet(c.inputs);
        EXPECT_FALSE(result.error);
        // Compared as a whole list, so the configuration must come first and no third report may
        // follow.
        EXPECT_EQ(hex(result.reports), (std::vector<std::string>{c.pll, c.sampleClock}));
    }
}

} // namespace
