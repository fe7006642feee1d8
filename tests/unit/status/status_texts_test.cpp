// SPDX-License-Identifier: MIT
#include "status/status_texts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace dds::status {
namespace {

// Runs the decoder and the text step together, so the expected texts below depend on the bit
// layout as well as on the wording.
StatusTexts describe(const protocol::StatusReport &report) {
    return describeStatus(protocol::decodeStatus(report));
}

// Gives every test the same frequency and power, so that just the flags byte varies. Bytes 1 to 5
// hold the frequency in millihertz, low byte first: 00 E8 76 48 17 is 0x174876E800, or
// 100'000'000'000. Bytes 6 and 7 hold the power: 10 27 is 0x2710, or 10'000.
protocol::StatusReport withFlags(std::uint8_t flags) {
    // 100 MHz, 10 000 uW
    return {0x00, 0x00, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, flags};
}

TEST(StatusTexts, DescribeAFullReport) {
    // 0xD3 is 1101 0011 in binary: bit 7 is power correction, bits 6 and 5 are the charge pump
    // step (binary 10, so 125 uA), bit 4 is the PLL, bit 1 the power supply and bit 0 the external
    // clock. Bit 3 is clear, which gives software control.
    const StatusTexts texts = describe(withFlags(0xD3));
    EXPECT_EQ(texts.frequency, "100.0000000 MHz");
    EXPECT_EQ(texts.power, "10.00 dBm");
    // The supply text is a prompt shown when power is missing, so it is empty when the supply is
    // present.
    EXPECT_EQ(texts.powerSupply, "");
    EXPECT_TRUE(texts.powerSupplyPresent);
    EXPECT_EQ(texts.control, "Software-controlled");
    EXPECT_EQ(texts.clockSource, "External clock source");
    EXPECT_EQ(texts.powerCorrection, "Power correction active");
    EXPECT_EQ(texts.chargePump, "Charge pump current: 125 uA");
    EXPECT_EQ(texts.pll, "PLL active");
}

// A failed read leaves nine zero bytes, which are described like any report.
TEST(StatusTexts, DescribeAnAllZeroReport) {
    const StatusTexts texts = describe({});
    EXPECT_EQ(texts.frequency, "0.0000000 MHz");
    EXPECT_EQ(texts.power, "--- dBm");
    EXPECT_EQ(texts.powerSupply, "Attach power source");
    EXPECT_FALSE(texts.powerSupplyPresent);
    EXPECT_EQ(texts.control, "Software-controlled");
    EXPECT_EQ(texts.clockSource, "Internal 10 MHz clock source");
    EXPECT_EQ(texts.powerCorrection, "Power correction inactive");
    EXPECT_EQ(texts.pll, "PLL inactive");
    EXPECT_EQ(texts.chargePump, "Charge pump current: ---");
}

TEST(StatusTexts, FollowEachFlag) {
    struct FlagCase {
        std::uint8_t flags;
        const char *control;
        const char *clockSource;
        const char *pll;
        const char *chargePump;
    };
    // Bits 5 and 6 form a number from 0 to 3 that selects 75, 100, 125 or 150 uA, but the current
    // is shown only while bit 4 says the PLL is active. 0x60 has both step bits set without bit 4
    // and so shows dashes; 0xEF sets every bit except bit 4 and gives dashes too.
    const std::vector<FlagCase> cases{
        {0x08, "Front panel-controlled", "Internal 10 MHz clock source", "PLL inactive",
         "Charge pump current: ---"},
        {0x01, "Software-controlled", "External clock source", "PLL inactive",
         "Charge pump current: ---"},
        {0x10, "Software-controlled", "Internal 10 MHz clock source", "PLL active",
         "Charge pump current: 75 uA"},
        {0x30, "Software-controlled", "Internal 10 MHz clock source", "PLL active",
         "Charge pump current: 100 uA"},
        {0x50, "Software-controlled", "Internal 10 MHz clock source", "PLL active",
         "Charge pump current: 125 uA"},
        {0x70, "Software-controlled", "Internal 10 MHz clock source", "PLL active",
         "Charge pump current: 150 uA"},
        {0x60, "Software-controlled", "Internal 10 MHz clock source", "PLL inactive",
         "Charge pump current: ---"},
        {0xEF, "Front panel-controlled", "External clock source", "PLL inactive",
         "Charge pump current: ---"},
    };
    for (const auto &c : cases) {
        const StatusTexts texts = describe(withFlags(c.flags));
        // The int conversion makes the stream print a number; a std::uint8_t would come out as a
        // character.
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << int{c.flags});
        EXPECT_EQ(texts.control, c.control);
        EXPECT_EQ(texts.clockSource, c.clockSource);
        EXPECT_EQ(texts.pll, c.pll);
        EXPECT_EQ(texts.chargePump, c.chargePump);
    }
    EXPECT_EQ(describe(withFlags(0x80)).powerCorrection, "Power correction active");
    EXPECT_EQ(describe(withFlags(0x02)).powerSupply, "");
    // 0xFD sets every bit except bit 1, so no other flag can stand in for the power supply.
    EXPECT_EQ(describe(withFlags(0xFD)).powerSupply, "Attach power source");
}

TEST(StatusTexts, FormatFrequencies) {
    // Millihertz divided by 1'000'000'000 gives MHz, and seven decimals make 100 mHz the smallest
    // step shown. Further digits are rounded, not cut: the largest 40-bit value,
    // 1'099'511'627'775, is 1099.511627775 MHz and ends in 278.
    const std::vector<std::pair<std::uint64_t, std::string>> cases{
        {12'500'000'000, "12.5000000 MHz"},
        {123'456'789'012, "123.4567890 MHz"},
        {0, "0.0000000 MHz"},
        {100, "0.0000001 MHz"},
        {200'000'000'000, "200.0000000 MHz"},
        {0xFF'FFFF'FFFF, "1099.5116278 MHz"},
    };
    for (const auto &[millihertz, text] : cases) {
        EXPECT_EQ(formatFrequency(millihertz), text) << millihertz;
    }
}

// 0 uW has no value in dBm; it shows dashes rather than "-inf".
TEST(StatusTexts, FormatPowers) {
    // The value is 10 * log10(microwatts / 1000), so 1000 uW is 0 dBm and 1 uW is -30 dBm. 65535
    // is the largest value the 16-bit field can carry.
    const std::vector<std::pair<std::uint16_t, std::string>> cases{
        {3162, "5.00 dBm"},   {3, "-25.23 dBm"},  {1, "-30.00 dBm"}, {65535, "18.16 dBm"},
        {10000, "10.00 dBm"}, {1000, "0.00 dBm"}, {0, "--- dBm"},
    };
    for (const auto &[microwatts, text] : cases) {
        EXPECT_EQ(formatPower(microwatts), text) << microwatts;
    }
}

TEST(StatusTexts, FormatWithTheLocaleSeparator) {
    // setlocale changes the whole process. If it fails it returns null and leaves the locale
    // unchanged, so the early exit has nothing to restore.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing; run scripts/setup";
    const StatusTexts texts = describe(withFlags(0xD3));
    const std::string zeroPower = formatPower(0);
    // The texts are already built, so the locale goes back before the checks and later tests get
    // the decimal point again.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(texts.power, "10,00 dBm");
    EXPECT_EQ(texts.frequency, "100,0000000 MHz");
    EXPECT_EQ(zeroPower, "--- dBm");
}

TEST(Acknowledge, ShowsOkWhenTheBitFlips) {
    // acknowledge compares each report's bit with this value and then updates it, so the same
    // variable must be passed for the whole sequence. Starting at 1, the bits 1, 1, 0, 0, 1 give
    // OK at the third and fifth reports, where the bit changes.
    std::uint8_t lastAckBit = 1;
    const std::vector<std::pair<bool, std::string>> sequence{
        {true, ""}, {true, ""}, {false, "OK"}, {false, ""}, {true, "OK"},
    };
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        EXPECT_EQ(acknowledge(lastAckBit, sequence[i].first), sequence[i].second)
            << "report " << i + 1;
    }
    EXPECT_EQ(lastAckBit, 1);
}

TEST(Acknowledge, FirstReportShowsOkOnlyWithBitZero) {
    // With a starting value of 1, a first report with bit 0 counts as a change, while one with bit
    // 1 looks like a repeat and shows nothing.
    std::uint8_t fromStart = 1;
    EXPECT_EQ(acknowledge(fromStart, false), "OK");
    EXPECT_EQ(fromStart, 0);
    fromStart = 1;
    EXPECT_EQ(acknowledge(fromStart, true), "");
    EXPECT_EQ(fromStart, 1);
}

} // namespace
} // namespace dds::status
