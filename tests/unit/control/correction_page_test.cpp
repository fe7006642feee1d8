// SPDX-License-Identifier: MIT
#include "page_checks.h"

namespace {

using namespace control_cases;

TEST(CorrectionPage, TableThenState) {
    for (const CorrectionCase &c : correctionCases()) {
        SCOPED_TRACE(c.name);
        const auto result = dds::control::correctionSet(c.inputs);
        EXPECT_EQ(result.error, c.error);
        // Every field is validated before anything is read, even when reading fails.
        for (std::size_t i = 0; i < c.textsAfter.size(); ++i)
            expectValidated(result.values[i], c.inputs.values[i], c.textsAfter[i]);
        EXPECT_EQ(hex(result.reports), hex(correctionReports(c)));
    }
}

TEST(CorrectionPage, InitialTextsOnTheWire) {
    // Empty braces leave the inputs at their defaults, the page's initial texts.
    const auto result = dds::control::correctionSet({});
    // Thirteen points and the on/off state. ASSERT stops the test here, as the lines below index
    // into the list.
    ASSERT_EQ(result.reports.size(), 14u);
    // The value goes low byte first: 8000 is 0x1F40, sent as 40 1F, and 10000 below is 0x2710,
    // sent as 10 27.
    EXPECT_EQ(hex(result.reports.front()), "00 25 00 00 00 00 00 40 1F");
    EXPECT_EQ(hex(result.reports[12]), "00 31 00 00 00 00 00 10 27");
    EXPECT_EQ(hex(result.reports.back()), CorrectionOn);
}

} // namespace
