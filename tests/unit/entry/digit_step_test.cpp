// SPDX-License-Identifier: MIT
#include "entry/digit_step.h"
#include "entry/number_text.h"
#include "support/comma_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dds::entry {
namespace {

// Checks stepping one digit of a typed number: stepDigit adds a signed count of that digit's place
// value and returns the new text and cursor, or nothing when the position is not a digit of a
// valid number. The tables go through expectAll, which takes the '|' out, steps, and puts one back
// at the returned cursor, so one string comparison covers both. Results are clamped to a range in
// whole units of the number. The separator is an argument, so the rules run with '.' and with ','.
// digitAtCursor finds the digit a cursor belongs to.
constexpr DigitRange Megahertz{1, 200};
constexpr DigitRange Kilohertz{1000, 200'000};
constexpr DigitRange Hertz{1'000'000, 200'000'000};
constexpr DigitRange Dbm{-25, 10};

// The digit is written as the text with a '|' before it, so the table shows which one is
// stepped: "1|2.5" steps the 2. The cursor stands just before that digit.
struct StepCase {
    std::string marked;
    std::int64_t steps;
    DigitRange range;
    std::string expected; // with '|' where the cursor ends; "" when nothing is stepped
};

void expectAll(const std::vector<StepCase> &cases, char separator) {
    for (const StepCase &c : cases) {
        // Erasing the '|' moves the digit into its index: in "12.|9" the mark is at 3, and in
        // "12.9" so is the 9.
        const std::size_t digit = c.marked.find('|');
        std::string text = c.marked;
        text.erase(digit, 1);
        const auto stepped = stepDigit(text, digit, c.steps, c.range, separator, digit);
        if (c.expected.empty()) {
            EXPECT_FALSE(stepped) << c.marked << " by " << c.steps;
            continue;
        }
        // Must stop here on failure, since the next lines read through stepped; the rest of the
        // table is then skipped too.
        ASSERT_TRUE(stepped) << c.marked << " by " << c.steps;
        std::string shown = stepped->text;
        shown.insert(stepped->cursor, 1, '|');
        EXPECT_EQ(shown, c.expected) << c.marked << " by " << c.steps;
    }
}

// The cursor stays before the same place when the length changes: 100 less 10 is 90, so "1|00"
// becomes "|90" and the cursor moves from 1 to 0.
TEST(StepDigit, CarriesAndBorrows) {
    expectAll(
        {
            {"1|9", 1, Megahertz, "2|0"},
            {"19|9", 1, Megahertz, "20|0"},
            {"1|99", 1, Megahertz, "2|00"},
            {"12.|9", 1, Megahertz, "13.|0"},
            {"12.9|9", 1, Megahertz, "13.0|0"},
            {"2|0", -1, Megahertz, "1|9"},
            {"10|0", -1, Megahertz, "9|9"},
            {"13.0|0", -1, Megahertz, "12.9|9"},
            {"1.|0", -1, Megahertz, "1.|0"},
            {"1|00", -1, Megahertz, "|90"},
            {"10|0000", 1, Kilohertz, "10|1000"},
            {"15000|0000", -1, Hertz, "14999|9000"},
        },
        '.');
}

TEST(StepDigit, ATenfoldStepMovesTheNextPlace) {
    expectAll(
        {
            {"1|5", 10, Megahertz, "2|5"},
            {"2|5", -10, Megahertz, "1|5"},
            {"2.|5", 10, Megahertz, "3.|5"},
            {"|5", 10, Dbm, "1|0"},
        },
        '.');
}

// The sum is clamped, and the text keeps its decimals: 195 + 10 is 205, cut to 200, and 1.5 - 10
// ends at 1.0.
TEST(StepDigit, ClampsAtBothEnds) {
    expectAll(
        {
            {"1|95", 1, Megahertz, "2|00"},
            {"|200", 1, Megahertz, "|200"},
            {"199.|9", 1, Megahertz, "200.|0"},
            {"|1", -1, Megahertz, "|1"},
            {"1.|5", -10, Megahertz, "1.|0"},
            {"|150", 1, Megahertz, "|200"},
            {"|9", 10, Dbm, "1|0"},
            {"-2|4", -1, Dbm, "-2|5"},
            {"-2|5", -1, Dbm, "-2|5"},
            {"-1|9", -10, Dbm, "-2|5"},
            {"19|9000", 1, Kilohertz, "20|0000"},
            {"|1000", -1, Kilohertz, "|1000"},
            {"|100000000", 2, Hertz, "|200000000"},
            {"|1000000", -1, Hertz, "|1000000"},
            // A text typed outside the range steps, and the result is clamped.
            {"2|50", 1, Megahertz, "2|00"},
            {"|0.5", 1, Megahertz, "|1.5"},
        },
        '.');
}

// The number is written anew: the zeros of "007" go, and ".5" gains a 0 before its separator, so
// the cursor has to shift with them.
TEST(StepDigit, LeadingDigitsAppearAndVanish) {
    expectAll(
        {
            {"9|9", 1, Megahertz, "10|0"},
            {"|9", 1, Megahertz, "1|0"},
            {"10|0", -1, Megahertz, "9|9"},
            {"1|0", -1, Megahertz, "|9"},
            {"9.|9", 1, Megahertz, "10.|0"},
            {"00|7", 1, Megahertz, "|8"},
            {".|5", 1, Dbm, "0.|6"},
        },
        '.');
}

TEST(StepDigit, KeepsItsDecimalsExactly) {
    expectAll(
        {
            {"0.|1", 1, Dbm, "0.|2"},
            {"1.000000|1", 1, Megahertz, "1.000000|2"},
            {"1.2|5", 1, Megahertz, "1.2|6"},
            {"|5.", 1, Megahertz, "|6."},
            {"150.2|5", -1, Megahertz, "150.2|4"},
        },
        '.');
}

TEST(StepDigit, TenTenthsMakeExactlyOne) {
    std::string text = "0.0";
    std::size_t cursor = 2;
    for (int step = 0; step < 10; ++step) {
        const auto stepped = stepDigit(text, 2, 1, Dbm, '.', cursor);
        ASSERT_TRUE(stepped);
        text = stepped->text;
        cursor = stepped->cursor;
    }
    // Ten sums of 0.1 in binary doubles end just below 1; the text must show no such drift.
    EXPECT_EQ(text, "1.0");
    for (int step = 0; step < 10; ++step)
        text = stepDigit(text, 2, -1, Dbm, '.', 2)->text;
    EXPECT_EQ(text, "0.0");
}

// Steps add to the signed value, so a positive one shrinks the digits of a negative number.
// "-|0.5" plus 1 is 0.5: the sign goes and the cursor moves from 1 to 0.
TEST(StepDigit, NegativePowersStepTowardsAndThroughZero) {
    expectAll(
        {
            {"-|5", 1, Dbm, "-|4"},
            {"-|1", 1, Dbm, "|0"},
            {"|0", -1, Dbm, "-|1"},
            {"-0.|1", 1, Dbm, "0.|0"},
            {"0.|0", -1, Dbm, "-0.|1"},
            {"-|0.5", 1, Dbm, "|0.5"},
            {"|0.5", -1, Dbm, "-|0.5"},
            {"-0.|5", 0, Dbm, "-0.|5"},
            {"-1|0", 1, Dbm, "-|9"},
            {"-|0", 1, Dbm, "|1"},
            {"-|0", -1, Dbm, "-|1"},
            {"-1.|0", 1, Dbm, "-0.|9"},
            {"-1|2.5", -1, Dbm, "-1|3.5"},
        },
        '.');
}

// The whole text must be a number: "1|2.5.3" marks a digit and is still refused. An index at the
// end, as in "5-|", gives nothing as well.
TEST(StepDigit, StepsNothingButADigitOfANumber) {
    expectAll(
        {
            {"12|x5", 1, Megahertz, ""},
            {"1|2.5.3", 1, Megahertz, ""},
            {"1|2,5", 1, Megahertz, ""},
            {"+|5", 1, Dbm, ""},
            {"|-5", 1, Dbm, ""},
            {"12|.5", 1, Megahertz, ""},
            {"5-|", 1, Dbm, ""},
            {"|5-", 1, Dbm, ""},
            {"|", 1, Dbm, ""},
        },
        '.');
}

TEST(StepDigit, UsesTheSeparatorItIsGiven) {
    expectAll(
        {
            {"12,|9", 1, Megahertz, "13,|0"},
            {"0,|9", 1, Dbm, "1,|0"},
            {"-0,|1", 1, Dbm, "0,|0"},
            {"12|.5", 1, Megahertz, ""},
            {"1|2.5", 1, Megahertz, ""},
        },
        ',');
}

class StepDigitInCommaLocale : public CommaLocale {};

TEST_F(StepDigitInCommaLocale, FollowsTheSeparatorTheFieldsUse) {
    const char separator = currentDecimalSeparator();
    ASSERT_EQ(separator, ',');
    const auto stepped = stepDigit("9,95", 2, 1, Megahertz, separator, 2);
    ASSERT_TRUE(stepped);
    EXPECT_EQ(stepped->text, "10,05");
    EXPECT_EQ(StrToFloat(stepped->text), StrToFloat("10,05"));
}

// At 3 the right neighbour is '.', so the 2 on the left counts; at 0 there is only the '-', and 6
// is past the end of the text.
TEST(DigitAtCursor, IsTheDigitRightOfTheCursorElseLeftOfIt) {
    const std::string text = "-12.5";
    EXPECT_EQ(digitAtCursor(text, 0), std::nullopt);
    EXPECT_EQ(digitAtCursor(text, 1), 1U);
    EXPECT_EQ(digitAtCursor(text, 2), 2U);
    EXPECT_EQ(digitAtCursor(text, 3), 2U);
    EXPECT_EQ(digitAtCursor(text, 4), 4U);
    EXPECT_EQ(digitAtCursor(text, 5), 4U);
    EXPECT_EQ(digitAtCursor(text, 6), std::nullopt);
    EXPECT_EQ(digitAtCursor("", 0), std::nullopt);
}

} // namespace
} // namespace dds::entry
