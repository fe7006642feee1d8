// SPDX-License-Identifier: MIT
#include "protocol/report_codec.h"
#include "support/wire_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace dds::protocol {
namespace {

struct EncodeCase {
    const char *name;
    OutputReport actual;
    OutputReport expected;
};

// A command holds the report number in byte 0, the command in byte 1, the frequency in bytes 2 to
// 6 and the power in bytes 7 and 8, both with the low byte first. 100 MHz is 0x174876E800 mHz and
// goes out as 00 E8 76 48 17; 10 000 uW is 0x2710 and goes out as 10 27.
TEST(ReportCodec, EncodesEveryCommandAsOnTheWire) {
    // The settings sent with 0x12 each have a byte of their own: clock source in 2, PLL in 3,
    // correction in 4, sample clock in 5. Bit 0 of that byte is the apply bit and the value starts
    // at bit 1, so an external clock gives 0x03, or 0x02 without apply. Presets and correction
    // points add their index to the command byte, which makes the thirteenth correction point
    // 0x31.
    const std::vector<EncodeCase> cases{
        {"status request", encodeCommand(CMD_STATUS, 0, 0), {}},
        {"100 MHz, 10 000 uW",
         encodeCommand(CMD_OUTPUT, 100'000'000'000, 10'000),
         {0x00, 0x20, 0x00, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27}},
        {"12.5 MHz, 3162 uW",
         encodeCommand(CMD_OUTPUT, 12'500'000'000, 3162),
         {0x00, 0x20, 0x00, 0xDD, 0x0E, 0xE9, 0x02, 0x5A, 0x0C}},
        {"200 MHz",
         encodeCommand(CMD_OUTPUT, 200'000'000'000, 0),
         {0x00, 0x20, 0x00, 0xD0, 0xED, 0x90, 0x2E, 0x00, 0x00}},
        {"preset 3",
         encodeCommand(CMD_PRESET + 3, 10'000'000'000, 10'000),
         {0x00, 0x23, 0x00, 0xE4, 0x0B, 0x54, 0x02, 0x10, 0x27}},
        {"first correction point",
         encodeCommand(CMD_CORRECTION + 0, 0, 10'000),
         {0x00, 0x25, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x27}},
        {"last correction point",
         encodeCommand(CMD_CORRECTION + CorrectionPointCount - 1, 0, 0),
         {0x00, 0x31, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"bits above the fields dropped",
         encodeCommand(CMD_OUTPUT, 0x7A'12'34'56'78'9A'BC'DE, 0x12'3456),
         {0x00, 0x20, 0xDE, 0xBC, 0x9A, 0x78, 0x56, 0x56, 0x34}},
        {"negative values as two's complement",
         encodeCommand(CMD_OUTPUT, -1, -1),
         {0x00, 0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"front panel", encodeControlMode(1, 1), {0x00, 0x72, 0, 0, 0, 0, 0, 0, 0}},
        {"software", encodeControlMode(0, 1), {0x00, 0x32, 0, 0, 0, 0, 0, 0, 0}},
        {"external clock", encodeClockSource(1, 1), {0x00, 0x12, 0x03, 0, 0, 0, 0, 0, 0}},
        {"internal clock", encodeClockSource(0, 1), {0x00, 0x12, 0x01, 0, 0, 0, 0, 0, 0}},
        {"PLL x5, 150 uA", encodePllConfig(3, 5, 1), {0x00, 0x12, 0x00, 0x6B, 0, 0, 0, 0, 0}},
        {"PLL disabled, 75 uA", encodePllConfig(0, 0, 1), {0x00, 0x12, 0x00, 0x01, 0, 0, 0, 0, 0}},
        {"PLL x20, 150 uA", encodePllConfig(3, 20, 1), {0x00, 0x12, 0x00, 0x69, 0, 0, 0, 0, 0}},
        {"correction on", encodeCorrectionState(1, 1), {0x00, 0x12, 0, 0, 0x03, 0, 0, 0, 0}},
        {"correction off", encodeCorrectionState(0, 1), {0x00, 0x12, 0, 0, 0x01, 0, 0, 0, 0}},
        {"320 MHz", encodeSampleClock(1, 1), {0x00, 0x12, 0, 0, 0, 0x03, 0, 0, 0}},
        {"400 MHz", encodeSampleClock(0, 1), {0x00, 0x12, 0, 0, 0, 0x01, 0, 0, 0}},
        {"apply bit 0", encodeClockSource(1, 0), {0x00, 0x12, 0x02, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        // Comparing the hex texts makes a failure show both reports byte by byte.
        EXPECT_EQ(test::hexText(c.actual), test::hexText(c.expected)) << c.name;
    }
}

// Multipliers of 16 and more share bit 5 with the charge-pump index; the bytes are kept as
// the generator has always received them, so different settings give the same byte.
TEST(ReportCodec, PllMultipliersFrom16OverlapTheChargePumpBits) {
    // The byte is pump index << 5, multiplier << 1 and the apply bit, joined with OR. Multiplier
    // 16 gives 0x20, the same bit as pump index 1, so both cases yield 0x21. Multiplier 15 is the
    // largest that stays clear: 0x40 | 0x1E | 0x01 is 0x5F.
    const std::vector<std::pair<OutputReport, std::uint8_t>> cases{
        {encodePllConfig(0, 16, 1), 0x21}, {encodePllConfig(1, 0, 1), 0x21},
        {encodePllConfig(0, 20, 1), 0x29}, {encodePllConfig(1, 4, 1), 0x29},
        {encodePllConfig(0, 4, 1), 0x09},  {encodePllConfig(2, 15, 1), 0x5F},
    };
    for (const auto &[report, byte3] : cases) {
        EXPECT_EQ(report[3], byte3) << test::hexText(report);
    }
}

TEST(ReportCodec, DecodesTheStatusReport) {
    // In a status report the frequency starts at byte 1, one byte earlier than in a command,
    // followed by the power in bytes 6 and 7 and the flags in byte 8. The flags 0xD3 are 1101 0011
    // in binary: bits 0, 1, 4 and 7 are set, and bits 5 and 6 hold pump index 2.
    const StatusReading reading =
        decodeStatus({0x00, 0x00, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, 0xD3});
    EXPECT_EQ(reading.frequencyMillihertz, 100'000'000'000u);
    EXPECT_EQ(reading.powerMicrowatts, 10'000);
    EXPECT_TRUE(reading.externalClock);
    EXPECT_TRUE(reading.powerSupplyAttached);
    EXPECT_FALSE(reading.ackBit);
    EXPECT_FALSE(reading.frontPanelControl);
    EXPECT_TRUE(reading.pllActive);
    EXPECT_EQ(reading.chargePumpIndex, 2);
    EXPECT_TRUE(reading.correctionActive);

    // With every bit set, the 40-bit frequency and the 16-bit power must come out as large
    // positive numbers, with no sign extension from a high byte.
    const StatusReading largest = decodeStatus({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0});
    EXPECT_EQ(largest.frequencyMillihertz, 0xFF'FFFF'FFFFu);
    EXPECT_EQ(largest.powerMicrowatts, 0xFFFF);

    // Byte 0 is the report number and carries nothing.
    const StatusReading numbered = decodeStatus({0xFF, 1, 0, 0, 0, 0, 2, 0, 0});
    EXPECT_EQ(numbered.frequencyMillihertz, 1u);
    EXPECT_EQ(numbered.powerMicrowatts, 2);
}

// Setting one bit at a time shows that no flag leaks into another field. The pump index is the
// only field two bits wide, so 0x20, 0x40 and 0x60 give 1, 2 and 3.
TEST(ReportCodec, DecodesEachFlagBit) {
    struct FlagCase {
        std::uint8_t flags;
        bool external, supply, ack, frontPanel, pll;
        int pump;
        bool correction;
    };
    const std::vector<FlagCase> cases{
        {0x00, false, false, false, false, false, 0, false},
        {0x01, true, false, false, false, false, 0, false},
        {0x02, false, true, false, false, false, 0, false},
        {0x04, false, false, true, false, false, 0, false},
        {0x08, false, false, false, true, false, 0, false},
        {0x10, false, false, false, false, true, 0, false},
        {0x20, false, false, false, false, false, 1, false},
        {0x40, false, false, false, false, false, 2, false},
        {0x60, false, false, false, false, false, 3, false},
        {0x80, false, false, false, false, false, 0, true},
        {0xFF, true, true, true, true, true, 3, true},
    };
    for (const auto &c : cases) {
        const StatusReading r = decodeStatus({0, 0, 0, 0, 0, 0, 0, 0, c.flags});
        // The flags are widened to int because a stream would print a uint8_t as a character. The
        // trace names the failing row for all the checks below it.
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << int{c.flags});
        EXPECT_EQ(r.externalClock, c.external);
        EXPECT_EQ(r.powerSupplyAttached, c.supply);
        EXPECT_EQ(r.ackBit, c.ack);
        EXPECT_EQ(r.frontPanelControl, c.frontPanel);
        EXPECT_EQ(r.pllActive, c.pll);
        EXPECT_EQ(r.chargePumpIndex, c.pump);
        EXPECT_EQ(r.correctionActive, c.correction);
    }
}

} // namespace
} // namespace dds::protocol
