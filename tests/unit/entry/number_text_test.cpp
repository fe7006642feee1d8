// SPDX-License-Identifier: MIT
#include "entry/number_text.h"
#include "support/comma_locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace dds::entry {
namespace {

// Checks the conversions between typed texts and numbers. StrToFloat and StrToInt throw a
// ConversionError that quotes the text, while readWholeNumber and readFileNumber return nothing
// for a refused text. The page conversions take their separator from the current locale, but file
// numbers keep '.' even in a comma locale, so that test turns a '.' text into its ',' form before
// comparing the two. The error helpers build the exact message that expectConversionError
// compares.
std::string floatError(const std::string &text) {
    return "'" + text + "' is not a valid floating point value";
}

std::string integerError(const std::string &text) {
    return "'" + text + "' is not a valid integer value";
}

// Fails when convert returns or its message differs; an exception of another type leaves this
// function and fails the test in gtest.
template <typename Convert>
void expectConversionError(Convert convert, const std::string &text, const std::string &message) {
    try {
        convert(text);
        ADD_FAILURE() << "'" << text << "' was accepted";
    } catch (const ConversionError &error) {
        EXPECT_EQ(error.what(), message);
    }
}

// Each text must come out as the long double nearest to its decimal value, which is what
// the compiler makes of the same digits as a long double literal.
TEST(StrToFloat, ConvertsToTheNearestLongDouble) {
    // 18446744073709551617 is 2^64 + 1, more than an unsigned 64-bit integer holds, so the digits
    // cannot simply be gathered in one.
    const std::vector<std::pair<std::string, long double>> cases{
        {"12.5", 12.5L},
        {"5.", 5.0L},
        {".5", 0.5L},
        {".", 0.0L},
        {"-.", 0.0L},
        {"-0", 0.0L},
        {"007", 7.0L},
        {"-25", -25.0L},
        {"2.1", 2.1L},
        {"0.1", 0.1L},
        {"0.0000001", 0.0000001L},
        {"4.1", 4.1L},
        {"199.9999999", 199.9999999L},
        {"123456789.123456789", 123456789.123456789L},
        {"-0.001", -0.001L},
        {"18446744073709551617", 18446744073709551617.0L},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(StrToFloat(text), expected) << text;
    }
    // 10^5000 is above the largest long double and 10^-5001 below the smallest, so they end as
    // infinity and zero and not as errors.
    EXPECT_TRUE(std::isinf(StrToFloat("1" + std::string(5000, '0'))));
    EXPECT_EQ(StrToFloat("0." + std::string(5000, '0').append("1")), 0.0L);
}

// strtold alone would take a leading space, '+', an exponent, hex and "inf"; these texts are
// refused.
TEST(StrToFloat, RefusesAnythingButDigitsAndOneSeparator) {
    for (const std::string text :
         {"", "-", "--5", "+5", " 5", "5 ", "1e3", "1.2.3", "12,5", "abc", "5-", "0x1", "inf"}) {
        expectConversionError([](const std::string &t) { StrToFloat(t); }, text, floatError(text));
    }
}

// The minimum is spelt -2147483647 - 1 because 2147483648 does not fit an int literal. Length is
// no limit: a thousand zeros before 42 still give 42.
TEST(StrToInt, ConvertsWholeNumbersFitting32Bits) {
    const std::vector<std::pair<std::string, std::int32_t>> cases{
        {"0", 0},
        {"-0", 0},
        {"10000", 10000},
        {"007", 7},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {std::string(1000, '0').append("42"), 42},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(StrToInt(text), expected) << text;
        EXPECT_EQ(readWholeNumber(text), expected) << text;
    }
}

// The bounds are tested one past each end, 2147483648 and -2147483649. "5." and "." convert as
// floats but are no integers.
TEST(StrToInt, RefusesOtherTexts) {
    for (const std::string text :
         {"", "-", "5.", ".", "1.5", "+5", " 5", "5 ", "1e3", "2147483648", "-2147483649",
          "99999999999999999999999", "--1", "0x10", "12,5"}) {
        expectConversionError([](const std::string &t) { StrToInt(t); }, text, integerError(text));
        EXPECT_EQ(readWholeNumber(text), std::nullopt) << text;
    }
}

// The character check alone: any magnitude, the lone separator and "-0" included.
TEST(IsNumberText, IsTheCharacterCheck) {
    for (const char *number : {"1", "-0", ".", "-.", "5.", ".5", "007", "-25"})
        EXPECT_TRUE(isNumberText(number)) << number;
    for (const char *other : {"", "-", "1e3", "1.2.3", " 5", "5 ", "+5", "12,5", "--5", "5-"})
        EXPECT_FALSE(isNumberText(other)) << other;
    EXPECT_TRUE(isNumberText(std::string(5000, '9').append(".5")));
}

// A file's numbers are the pages' texts with '.', whatever the locale: the same check, and
// the same value as the page reads from the same digits.
class FileNumberInCommaLocale : public CommaLocale {};

TEST_F(FileNumberInCommaLocale, IsThePagesRuleWithAPoint) {
    for (const char *number : {"1", "-0", ".", "-.", "5.", ".5", "007", "-25", "12.5"}) {
        EXPECT_TRUE(isFileNumber(number)) << number;
        std::string page = number;
        for (char &c : page)
            c = c == '.' ? ',' : c;
        const std::optional<long double> read = readFileNumber(number);
        ASSERT_TRUE(read) << number;
        EXPECT_EQ(*read, StrToFloat(page)) << number;
        // -0 equals 0 in the comparison above, so the sign of "-0" and "-." needs a check of its
        // own.
        EXPECT_EQ(std::signbit(*read), std::signbit(StrToFloat(page))) << number;
    }
    for (const char *other :
         {"", "-", "1e3", "1.2.3", " 5", "5 ", "+5", "12,5", "--5", "5-", "inf", "nan", "0x1"}) {
        EXPECT_FALSE(isFileNumber(other)) << other;
        EXPECT_EQ(readFileNumber(other), std::nullopt) << other;
    }
}

TEST(ToDouble, BeyondTheDoubleRangeIsInfinite) {
    EXPECT_EQ(toDouble(12.5L), 12.5);
    EXPECT_EQ(toDouble(-0.1L), -0.1);
    // 10^400 is past the largest double, about 1.8e308; the result is an infinity with the sign
    // kept.
    EXPECT_EQ(toDouble(StrToFloat("1" + std::string(400, '0'))), HUGE_VAL);
    EXPECT_EQ(toDouble(-StrToFloat("1" + std::string(400, '0'))), -HUGE_VAL);
}

// 2^256 must come out with its 78 digits, neither rounded nor in exponent form.
TEST(FormatFallback, HasNoDecimals) {
    const std::vector<std::pair<double, std::string>> cases{
        {100000000, "100000000"},
        {100000, "100000"},
        {100, "100"},
        {10, "10"},
        {1000, "1000"},
        {1, "1"},
        {150, "150"},
        {10000, "10000"},
        {-25, "-25"},
        {0x1p256, "115792089237316195423570985008687907853269984665640564039457584007913129639936"},
    };
    for (const auto &[value, expected] : cases) {
        EXPECT_EQ(formatFallback(value), expected) << value;
    }
}

TEST(DecimalSeparator, IsAPointInTheCLocale) {
    EXPECT_EQ(currentDecimalSeparator(), '.');
}

using NumberTextWithComma = CommaLocale;

TEST_F(NumberTextWithComma, ConvertsWithTheLocaleSeparator) {
    EXPECT_EQ(currentDecimalSeparator(), ',');
    EXPECT_EQ(StrToFloat("12,5"), 12.5L);
    EXPECT_EQ(StrToFloat(",5"), 0.5L);
    EXPECT_EQ(StrToFloat("2,1"), 2.1L);
    // In this locale '.' is an ordinary wrong character, and the message still quotes the text as
    // typed.
    expectConversionError([](const std::string &t) { StrToFloat(t); }, "12.5", floatError("12.5"));
    expectConversionError([](const std::string &t) { StrToInt(t); }, "5,", integerError("5,"));
    EXPECT_TRUE(isNumberText("12,5"));
    EXPECT_FALSE(isNumberText("12.5"));
    EXPECT_EQ(formatFallback(100000000), "100000000");
}

} // namespace
} // namespace dds::entry
