// SPDX-License-Identifier: MIT
#include "entry/field_ranges.h"
#include "entry/number_text.h"
#include "support/comma_locale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace dds::entry {
namespace {

// Checks ValidateNumber, which returns the text unchanged when it is a number inside the range,
// bounds included, and otherwise the range's fallback written without decimals. The rows go
// through expectAll, where the expected text is therefore either the input itself or the fallback.
// A text can fail by its characters or by its value, and the result does not tell which. The later
// tests use very long texts, where reading, rounding and running time must still hold, and the
// last one uses a ',' locale.
struct ValidateCase {
    std::string text;
    FieldRange range;
    std::string expected;
};

void expectAll(const std::vector<ValidateCase> &cases) {
    for (const auto &c : cases) {
        EXPECT_EQ(ValidateNumber(c.text, c.range.min, c.range.max, c.range.fallback), c.expected)
            << "text '" << c.text << "' in [" << c.range.min << ", " << c.range.max << "]";
    }
}

// The rows below pin these bounds: mhz takes 1 to 200 and falls back to 100, power takes -25 to 10
// and falls back to 10, and correction takes 0 to 10000 and falls back to 10000.
const FieldRange &mhz = ranges::manualFreqMHz;
const FieldRange &power = ranges::power;
const FieldRange &correction = ranges::correction;

// The "5\0" row passes its length, since a string built from the literal alone would end before
// the NUL.
TEST(ValidateNumber, ReplacesMalformedTexts) {
    expectAll({
        {"", mhz, "100"},
        {"-", mhz, "100"},
        {"--5", mhz, "100"},
        {"+5", mhz, "100"},
        {" 5", mhz, "100"},
        {"5 ", mhz, "100"},
        {"5-", power, "10"},
        {"1e3", mhz, "100"},
        {"1.2.3", mhz, "100"},
        {"12,5", mhz, "100"},
        {"0x10", mhz, "100"},
        {"\xB5", mhz, "100"},
        {"1\xD9\xA1", mhz, "100"}, // an Arabic-Indic digit is no digit here
        {std::string("5\0", 2), mhz, "100"},
        {"-", power, "10"},
        {"--", power, "10"},
    });
}

// Values outside are replaced, not clamped: for power -25.5 gives 10, not -25. A lone separator
// counts as 0, which power and correction take and mhz does not.
TEST(ValidateNumber, AppliesInclusiveRanges) {
    expectAll({
        {"1", mhz, "1"},
        {"200", mhz, "200"},
        {"150.25", mhz, "150.25"},
        {"0.9999", mhz, "100"},
        {"200.0000001", mhz, "100"},
        {".5", mhz, "100"},
        {"5.", mhz, "5."},
        {"007", mhz, "007"},
        {"-25", power, "-25"},
        {"10", power, "10"},
        {"10.01", power, "10"},
        {"-25.5", power, "10"},
        {"-30", power, "10"},
        {"-0", power, "-0"},
        {".", power, "."},
        {"-.", power, "-."},
        {".", correction, "."},
        {".", mhz, "100"},
        {"-.", mhz, "100"},
        {"0.0000001", ranges::sweepStep, "0.0000001"},
        {"0.00000009", ranges::sweepStep, "1"},
        {"10000", correction, "10000"},
        {"10001", correction, "10000"},
    });
}

TEST(ValidateNumber, FallbacksOfEveryFieldCarryNoDecimals) {
    const std::vector<std::pair<FieldRange, std::string>> cases{
        {ranges::manualFreqHz, "100000000"},
        {ranges::manualFreqKHz, "100000"},
        {ranges::manualFreqMHz, "100"},
        {ranges::power, "10"},
        {ranges::sweepTime, "1000"},
        {ranges::sweepStart, "1"},
        {ranges::sweepStep, "1"},
        {ranges::sweepStop, "150"},
        {ranges::presetFreq, "10"},
        {ranges::correction, "10000"},
    };
    for (const auto &[range, expected] : cases) {
        // Both texts fail by their characters: "1e9" for the 'e', not for its size.
        EXPECT_EQ(ValidateNumber("x", range.min, range.max, range.fallback), expected);
        EXPECT_EQ(ValidateNumber("1e9", range.min, range.max, range.fallback), expected);
    }
    // Compares addresses: the function must return the shared range itself, and a copy with equal
    // bounds would fail.
    EXPECT_EQ(&manualFrequencyRange(FrequencyUnit::Hz), &ranges::manualFreqHz);
    EXPECT_EQ(&manualFrequencyRange(FrequencyUnit::kHz), &ranges::manualFreqKHz);
    EXPECT_EQ(&manualFrequencyRange(FrequencyUnit::MHz), &ranges::manualFreqMHz);
}

// Texts longer than 255 characters are examined whole: a bad character or a second
// separator far in is still seen.
TEST(ValidateNumber, ExaminesLongTextsWhole) {
    const std::string zeros(300, '0');
    // 10^-5001 is too small for a long double and rounds to zero, while the -10^-301 made with the
    // 300 zeros stays below zero, so correction refuses it.
    const std::string manyZeros(5000, '0');
    expectAll({
        {zeros + "5", mhz, zeros + "5"},
        {zeros + "5x", mhz, "100"},
        {"5." + zeros + ".", mhz, "100"},
        {zeros + "-5", mhz, "100"},
        {"1" + zeros, mhz, "100"},
        {"0." + manyZeros + "1", correction, "0." + manyZeros + "1"},
        {"-0." + manyZeros + "1", power, "-0." + manyZeros + "1"},
        {"-0." + zeros + "1", correction, "10000"},
        {"150." + manyZeros + "1", mhz, "150." + manyZeros + "1"},
    });
}

// The value is the text's decimal number rounded to long double, compared with the bounds.
// Midway between 200 and the next long double up, ties go to 200 (even significand); any
// digit beyond, however far out, rounds up and out of range.
TEST(ValidateNumber, RoundsLongTextsExactlyAtTheBounds) {
    // With a 64-bit significand, long doubles next to 200 are 2^-56 apart, so this is 200 + 2^-57.
    const std::string halfUlpAbove200 =
        "200.000000000000000006938893903907228377647697925567626953125";
    // Below 1 they are 2^-64 apart, so this is 1 - 2^-65, and the tie goes to 1, which is in
    // range.
    const std::string halfUlpBelow1 =
        "0.99999999999999999997289494568786238914981367997825145721435546875";
    // The last digit is one lower and the nines do not make up for it, so the value stays under
    // the tie and rounds to the long double below 1.
    const std::string justBelowHalfBelow1 =
        "0.99999999999999999997289494568786238914981367997825145721435546874" +
        std::string(1000, '9');
    const std::string far(1000, '0');
    expectAll({
        {halfUlpAbove200, mhz, halfUlpAbove200},
        {halfUlpAbove200 + far + "1", mhz, "100"},
        {"200.000000000000000006938893903907228377647697925567626953124" + std::string(900, '9'),
         mhz,
         "200.000000000000000006938893903907228377647697925567626953124" + std::string(900, '9')},
        {halfUlpBelow1, mhz, halfUlpBelow1},
        {justBelowHalfBelow1, mhz, "100"},
    });
}

TEST(ValidateNumber, HandlesMegabyteTextsInLinearTime) {
    const std::size_t megabyte = 1 << 20;
    const std::string ones(megabyte, '1');
    const std::string leadingZeros = std::string(megabyte, '0').append("5");
    const std::string longFraction = "5." + std::string(megabyte, '3');
    // The bad character comes last, so nothing short of reading the whole text can refuse it.
    const std::string lateBadChar = std::string(megabyte, '1').append("x");
    const std::string lateSecondSeparator = "1." + std::string(megabyte, '1').append(".");

    const auto start = std::chrono::steady_clock::now();
    expectAll({
        {ones, mhz, "100"},
        {"-" + ones, power, "10"},
        {leadingZeros, mhz, leadingZeros},
        {longFraction, mhz, longFraction},
        {lateBadChar, mhz, "100"},
        {lateSecondSeparator, mhz, "100"},
    });
    // Linear work on a few megabytes takes milliseconds even under sanitizers; a quadratic
    // scan would take hours.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

using ValidateNumberWithComma = CommaLocale;

TEST_F(ValidateNumberWithComma, UsesTheLocaleSeparator) {
    ASSERT_EQ(currentDecimalSeparator(), ',');
    expectAll({
        {"12,5", mhz, "12,5"},
        {"12.5", mhz, "100"},
        {"150,25", mhz, "150,25"},
        {"200,0000001", mhz, "100"},
        {",", power, ","},
        {"-,", power, "-,"},
        {"1,2,3", mhz, "100"},
        {"x", ranges::manualFreqHz, "100000000"},
    });
}

} // namespace
} // namespace dds::entry
