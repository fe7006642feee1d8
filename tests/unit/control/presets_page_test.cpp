// SPDX-License-Identifier: MIT
#include "page_checks.h"

namespace {

using namespace control_cases;

TEST(PresetsPage, TextsAndReportsInPresetOrder) {
    for (const PresetsCase &c : presetsCases()) {
        SCOPED_TRACE(c.name);
        const auto result = dds::control::presetsSet(c.inputs);
        EXPECT_FALSE(result.error);
        // Entry i belongs to preset i + 1. Both texts of a preset are checked, with the typed text
        // as reference for the replaced mark.
        for (std::size_t i = 0; i < c.textsAfter.size(); ++i) {
            expectValidated(result.presets[i].frequency, c.inputs.presets[i].frequency,
                            c.textsAfter[i].frequency);
            expectValidated(result.presets[i].power, c.inputs.presets[i].power,
                            c.textsAfter[i].power);
        }
        EXPECT_EQ(hex(result.reports), hex(presetsReports(c)));
    }
}

// Default inputs stand for the page's initial texts. Codes 21 to 24 hex are presets 1 to 4; the
// next five bytes, low byte first, are 10, 20, 30 and 40 MHz in millihertz (02540BE400 hex is
// 10,000,000,000), and 10 27 is 10,000 uW.
TEST(PresetsPage, InitialTextsOnTheWire) {
    const auto result = dds::control::presetsSet({});
    EXPECT_EQ(hex(result.reports), (std::vector<std::string>{
                                       "00 21 00 E4 0B 54 02 10 27",
                                       "00 22 00 C8 17 A8 04 10 27",
                                       "00 23 00 AC 23 FC 06 10 27",
                                       "00 24 00 90 2F 50 09 10 27",
                                   }));
}

} // namespace
