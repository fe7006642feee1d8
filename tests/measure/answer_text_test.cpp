// SPDX-License-Identifier: MIT
#include "measure/answer_text.h"
#include "measure/scpi_detector.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

using dds::measure::parseErrorEntry;
using dds::measure::parseLevel;

// Exercises the text side of talking to an instrument: reading level answers and error entries,
// quoting answers for messages, and filling a frequency into commands. Level answers come from a
// table run through one parameterized test, where an empty optional means a refusal. The remaining
// tests pass literals straight to the function under test, so no detector is opened and no state
// is shared.
struct LevelCase {
    std::string_view answer;
    std::optional<double> level; // nothing: refused
};

// The size is written out and must follow the table: an extra row fails to compile, while a
// missing one leaves an empty answer that expects a refusal.
constexpr std::array<LevelCase, 18> LevelCases{{
    {"-12", -12},
    {"+7", 7},
    {"-12.345", -12.345},
    {".5", 0.5},
    {"-5.", -5},
    {"-12.345E+00", -12.345},
    {"-1.2345e1", -12.345},
    {"  -3.0E-1\r\n", -0.3},
    {"9.91E37", 9.91e37}, // parsed; the sentinel check is separate
    {"", std::nullopt},
    {"-", std::nullopt},
    {".", std::nullopt},
    {"1E", std::nullopt},
    {"-12.3 dBm", std::nullopt},
    {"-12,-13", std::nullopt},
    {"0x10", std::nullopt},
    {"nan", std::nullopt},
    {"1E999", std::nullopt},
}};

class Level : public testing::TestWithParam<LevelCase> {};

TEST_P(Level, IsReadOrRefusedQuotingTheAnswer) {
    const LevelCase &c = GetParam();
    const dds::Result<double> level = parseLevel(c.answer);
    if (c.level) {
        ASSERT_TRUE(level.ok()) << level.error();
        EXPECT_DOUBLE_EQ(*level, *c.level);
    } else {
        ASSERT_FALSE(level.ok()) << *level;
        EXPECT_NE(level.error().find("not a number: '"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, Level, testing::ValuesIn(LevelCases),
                         dds::test::caseNames(LevelCases, &LevelCase::answer));

TEST(SentinelLevel, CoversScpiNotANumberAndInfinities) {
    EXPECT_TRUE(dds::measure::isSentinelLevel(9.91e37));
    EXPECT_TRUE(dds::measure::isSentinelLevel(-9.9e37));
    EXPECT_FALSE(dds::measure::isSentinelLevel(-150));
    EXPECT_FALSE(dds::measure::isSentinelLevel(60));
}

TEST(QuoteAnswer, ShowsControlBytesAndCutsLongAnswers) {
    EXPECT_EQ(dds::measure::quoteAnswer("ok"), "'ok'");
    // Bytes 0x01, 0x0A and 0xFF become a backslash, x and two uppercase hex digits, which keeps
    // the quotation on one line.
    EXPECT_EQ(dds::measure::quoteAnswer(std::string("a\x01\n\xff", 4)), "'a\\x01\\x0A\\xFF'");
    const std::string quoted = dds::measure::quoteAnswer(std::string(500, 'x'));
    EXPECT_LT(quoted.size(), 50u);
    EXPECT_NE(quoted.find("...'"), std::string::npos);
}

TEST(ErrorEntry, NoErrorIsNoneAndOthersKeepTheirWords) {
    // The outer result tells whether the entry was readable; the optional inside it is empty when
    // the code is 0, signed or not.
    EXPECT_EQ(*parseErrorEntry("+0,\"No error\""), std::nullopt);
    EXPECT_EQ(*parseErrorEntry("0,\"No error\"\n"), std::nullopt);
    EXPECT_EQ(*parseErrorEntry("-222,\"Data out of range\""),
              std::optional<std::string>("-222,\"Data out of range\""));
    EXPECT_EQ(*parseErrorEntry("+110, \"Sensor\""), std::optional<std::string>("+110, \"Sensor\""));
    // An unreadable entry must fail instead of passing for "no error".
    EXPECT_FALSE(parseErrorEntry("No error").ok());
    EXPECT_FALSE(parseErrorEntry("-12.5").ok());
    EXPECT_FALSE(parseErrorEntry(",\"x\"").ok());
}

TEST(WithFrequency, PutsWholeHertzInEveryPlaceholder) {
    using dds::measure::withFrequency;
    EXPECT_EQ(withFrequency("SENS:FREQ {hz}", 12.5e6), "SENS:FREQ 12500000");
    EXPECT_EQ(withFrequency("FREQ:STAR {hz};STOP {hz}", 1000.4), "FREQ:STAR 1000;STOP 1000");
    // Rounded to the nearest hertz; truncation would give 199999999.
    EXPECT_EQ(withFrequency("SENS:FREQ {hz}", 199999999.6), "SENS:FREQ 200000000");
    EXPECT_EQ(withFrequency("INIT", 5), "INIT");
}

} // namespace
