/*
 * Checks, table by table, the conversions from typed text to the integers a command carries:
 * frequency to millihertz, power in dBm to microwatts, and the preset command that joins both with
 * a code. Each test walks its own local table and passes the row's text as the failure message, so
 * one wrong row is named and the rest still run. The tests share no state and need no order. The
 * tables pin the last digit on purpose: the manual and preset paths round differently, and both
 * results are expected.
 */
#include "control/manual_settings.h"
#include "control/output_power.h"
#include "control/presets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using dds::entry::FrequencyUnit;

struct ManualCase {
    std::string text;
    FrequencyUnit unit;
    std::int64_t millihertz;
};

// The manual frequency passes through a double: 4.1 MHz loses a millihertz, 2.1 does not.
TEST(ManualFrequency, ConvertsThroughDouble) {
    // Besides the rounding rows, the table fixes what counts as a number: a trailing separator
    // ("5.") and leading zeros ("007") are read as plain 5 and 7.
    const ManualCase cases[] = {
        {"12.5", FrequencyUnit::MHz, 12'500'000'000},
        {"4.1", FrequencyUnit::MHz, 4'099'999'999},
        {"2.1", FrequencyUnit::MHz, 2'100'000'000},
        {"1.9", FrequencyUnit::MHz, 1'900'000'000},
        {"1.0000001", FrequencyUnit::MHz, 1'000'000'100},
        {"200", FrequencyUnit::MHz, 200'000'000'000},
        {"1", FrequencyUnit::MHz, 1'000'000'000},
        {"100000", FrequencyUnit::kHz, 100'000'000'000},
        {"2500.5", FrequencyUnit::kHz, 2'500'500'000},
        {"150000000", FrequencyUnit::Hz, 150'000'000'000},
        {"1500000", FrequencyUnit::Hz, 1'500'000'000},
        {"5.", FrequencyUnit::MHz, 5'000'000'000},
        {"007", FrequencyUnit::MHz, 7'000'000'000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dds::control::manualFrequency(c.text, c.unit), c.millihertz) << c.text;
}

// The result is 1000 × 10^(dBm / 10) with the fraction cut off: 5 dBm gives 3162.27 and so 3162,
// and -25 dBm gives 3.16 and so 3. A lone "." counts as 0 dBm, which is 1000.
TEST(OutputPower, TruncatesMicrowatts) {
    const std::pair<std::string, std::int32_t> cases[] = {
        {"10", 10'000}, {"5", 3162}, {"3", 1995},  {"0", 1000}, {"-0", 1000},
        {".", 1000},    {"-3", 501}, {"-10", 100}, {"-20", 10}, {"-25", 3},
    };
    for (const auto &[text, microwatts] : cases)
        EXPECT_EQ(dds::control::powerMicrowatts(text), microwatts) << text;
}

TEST(ManualSettings, SweepStartOnlyUnderSoftwareControl) {
    EXPECT_TRUE(dds::control::isSoftwareControl(0));
    EXPECT_FALSE(dds::control::isSoftwareControl(1));
    EXPECT_FALSE(dds::control::isSoftwareControl(-1));
}

struct PresetCase {
    int number;
    std::string freq;
    std::string power;
    std::uint8_t code;
    std::int64_t millihertz;
    std::int32_t microwatts;
};

// Presets convert in extended precision with no double in between, so 2.1 MHz is one
// millihertz short here while the manual page sends it whole.
TEST(PresetCommand, CodeFrequencyAndPower) {
    // The code is 32 plus the preset number, so 1 to 4 give 33 to 36. The 2.1 and 4.1 rows are the
    // ones that tell this path from the manual one, where 4.1 is the short value.
    const PresetCase cases[] = {
        {1, "10", "10", 33, 10'000'000'000, 10'000}, {2, "200", "-25", 34, 200'000'000'000, 3},
        {3, "10", "10", 35, 10'000'000'000, 10'000}, {4, "12.5", "5", 36, 12'500'000'000, 3162},
        {1, "2.1", "0", 33, 2'099'999'999, 1000},    {2, "4.1", "-3", 34, 4'100'000'000, 501},
        {3, "1", "-10", 35, 1'000'000'000, 100},
    };
    for (const auto &c : cases) {
        const auto cmd = dds::control::presetCommand(c.number, c.freq, c.power);
        EXPECT_EQ(cmd.code, c.code) << c.number;
        EXPECT_EQ(cmd.frequency, c.millihertz) << c.freq;
        EXPECT_EQ(cmd.power, c.microwatts) << c.power;
    }
}

} // namespace
