// SPDX-License-Identifier: MIT
#include "control/manual_tune.h"
#include "protocol/report_codec.h"
#include "support/comma_locale.h"
#include "support/wire_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dds::control {
namespace {

// Checks tuning: the range a field may be stepped through, the output setting sent for given
// texts, and the same under a locale with a decimal comma. Expected reports are built with the
// protocol's encoder from millihertz and microwatts, and one is also spelled out byte by byte.
// Results are compared with the page's Set as well, so the two ways of sending an output cannot
// drift apart.
TEST(TuneRange, IsTheFieldsRangeInTheUnitChosen) {
    struct Case {
        TunedField field;
        int unitItem;
        std::int64_t min;
        std::int64_t max;
    };
    const std::vector<Case> cases = {
        {TunedField::Frequency, UnitItemMHz, 1, 200},
        {TunedField::Frequency, UnitItemKHz, 1000, 200'000},
        {TunedField::Frequency, UnitItemHz, 1'000'000, 200'000'000},
        {TunedField::Frequency, -1, 1'000'000, 200'000'000}, // none selected: Hz
        {TunedField::Power, UnitItemHz, -25, 10},
    };
    for (const Case &c : cases) {
        // The power range takes no notice of the unit item, while the frequency range is the same
        // 1 to 200 MHz scaled: 200 MHz is 200'000 kHz.
        const entry::DigitRange range = tuneRange(c.field, c.unitItem);
        EXPECT_EQ(range.min, c.min) << c.unitItem;
        EXPECT_EQ(range.max, c.max) << c.unitItem;
    }
}

struct TuneCase {
    ManualInputs inputs;
    std::string frequency; // the texts afterwards
    std::string power;
    // Wire units: "12.5" in MHz is 12'500'000'000 mHz, and "5" dBm is 3162.3 µW, sent as 3162.
    std::int64_t millihertz;
    std::int32_t microwatts;
};

TEST(ManualTune, SendsTheOutputSettingAloneAsTheSetConvertsIt) {
    const std::vector<TuneCase> cases = {
        {{"12.5", UnitItemMHz, "5"}, "12.5", "5", 12'500'000'000, 3162},
        {{"2500.5", UnitItemKHz, "-25"}, "2500.5", "-25", 2'500'500'000, 3},
        {{"150000000", UnitItemHz, "0"}, "150000000", "0", 150'000'000'000, 1000},
        // Through a double, as the Set: 4.1 MHz is a millihertz short, 12.35 MHz is not.
        {{"4.1", UnitItemMHz, "10"}, "4.1", "10", 4'099'999'999, 10'000},
        {{"12.35", UnitItemMHz, "10"}, "12.35", "10", 12'350'000'000, 10'000},
        // A bad field is replaced by its fallback, which is sent.
        {{"250", UnitItemMHz, "x"}, "100", "10", 100'000'000'000, 10'000},
    };
    for (const TuneCase &c : cases) {
        const ManualTuneResult result = manualTune(c.inputs);
        EXPECT_EQ(result.frequency.text, c.frequency) << c.inputs.frequency;
        EXPECT_EQ(result.power.text, c.power) << c.inputs.power;
        // Must stop the test here, since the checks below dereference the report.
        ASSERT_TRUE(result.report) << c.inputs.frequency;
        EXPECT_EQ(*result.report,
                  protocol::encodeCommand(protocol::CMD_OUTPUT, c.millihertz, c.microwatts))
            << c.inputs.frequency;
        // The Set of the same fields sends the same output setting, behind its other two.
        EXPECT_EQ(*result.report, manualSet(c.inputs).reports.back()) << c.inputs.frequency;
    }
    // Both numbers are sent low byte first: 12'500'000'000 is 0x02E90EDD00, giving 00 DD 0E E9 02,
    // and 3162 is 0x0C5A, giving 5A 0C.
    EXPECT_EQ(test::hexText(*manualTune({"12.5", UnitItemMHz, "5"}).report),
              "00 20 00 DD 0E E9 02 5A 0C");
}

class ManualTuneWithComma : public CommaLocale {};

TEST_F(ManualTuneWithComma, StepsAndReadsTheCommaFields) {
    // The step carries into the whole megahertz, and the text keeps its comma and its one decimal.
    const auto stepped = tuneStep(TunedField::Frequency, "12,9", UnitItemMHz, 3, 1, 3);
    ASSERT_TRUE(stepped);
    EXPECT_EQ(stepped->text, "13,0");
    // The stepped text goes straight back in, so what stepping writes must be what tuning reads;
    // -2,5 dBm is 562 µW.
    const ManualTuneResult result = manualTune({stepped->text, UnitItemMHz, "-2,5"});
    ASSERT_TRUE(result.report);
    EXPECT_EQ(*result.report, protocol::encodeCommand(protocol::CMD_OUTPUT, 13'000'000'000, 562));
}

} // namespace
} // namespace dds::control
