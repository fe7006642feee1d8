// SPDX-License-Identifier: MIT
// The text rules every front end and file reader shares: case folding, units after a
// number, cells of a CSV row, and a text quoted in a message.
#include "entry/ascii_text.h"
#include "entry/csv_cells.h"
#include "entry/quoted_text.h"
#include "entry/unit_text.h"
#include "support/comma_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dds::entry {
namespace {

// Only ASCII letters fold: a UTF-8 "µ" or "é" stays as it is, in any locale.
class AsciiCase : public CommaLocale {};

TEST_F(AsciiCase, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(lowerAscii("MHz kHz ÉÄ 1-2"), "mhz khz ÉÄ 1-2");
    EXPECT_EQ(upperAscii("freq:star µw é"), "FREQ:STAR µW é");
    EXPECT_TRUE(sameIgnoringAsciiCase("kHz", "KHZ"));
    EXPECT_TRUE(sameIgnoringAsciiCase("", ""));
    EXPECT_FALSE(sameIgnoringAsciiCase("kHz", "kH"));
    EXPECT_FALSE(sameIgnoringAsciiCase("É", "é"));
    EXPECT_FALSE(sameIgnoringAsciiCase("[", "{")) << "no letters, no folding";
}

struct UnitCase {
    const char *typed;
    const char *number;
    const char *unit;
};

TEST(SplitUnit, NumberAndTheLettersAfterIt) {
    const std::vector<UnitCase> cases = {
        {"12.5MHz", "12.5", "MHz"},
        {"12.5 MHz", "12.5", "MHz"},
        {"-3", "-3", ""},
        {"10 µW", "10", "µW"},
        {"MHz", "", "MHz"},
        {" 5  x", " 5", "x"},
        {"5 ", "5 ", ""},
        {"1e3", "1e3", ""}, // a unit ends in letters
        {"", "", ""},
    };
    for (const UnitCase &c : cases) {
        const Quantity quantity = splitUnit(c.typed);
        EXPECT_EQ(quantity.number, c.number) << c.typed;
        EXPECT_EQ(quantity.unit, c.unit) << c.typed;
    }
}

TEST(SameUnit, IgnoresCaseAndReadsMicroAsU) {
    for (const auto &[typed, unit] : std::vector<std::pair<const char *, const char *>>{
             {"mhz", "MHz"}, {"UW", "uW"}, {"\xC2\xB5W", "uW"}, {"\xCE\xBCw", "uW"}, {"µA", "µa"}})
        EXPECT_TRUE(sameUnit(typed, unit)) << typed;
    for (const auto &[typed, unit] : std::vector<std::pair<const char *, const char *>>{
             {"mW", "uW"}, {"MHzz", "MHz"}, {"", "MHz"}, {"\xC2W", "uW"}})
        EXPECT_FALSE(sameUnit(typed, unit)) << typed;
}

TEST(CsvCells, SplitTrimmedAndUnquoted) {
    using Cells = std::vector<std::string_view>;
    EXPECT_EQ(csvCells("10,8000"), (Cells{"10", "8000"}));
    EXPECT_EQ(csvCells(" 10 ;\"  8000 \" "), (Cells{"10", "8000"}));
    EXPECT_EQ(csvCells("1\t2\t3"), (Cells{"1", "2", "3"}));
    EXPECT_EQ(csvCells("10"), (Cells{"10"}));
    EXPECT_EQ(csvCells("10,"), (Cells{"10", ""}));
    EXPECT_EQ(csvCells(""), (Cells{""}));
    EXPECT_EQ(csvCells("\"a,b\""), (Cells{"\"a", "b\""}))
        << "a separator ends a cell, quoted or not";
}

TEST(CsvRows, NumberedAsAnEditorCountsThem) {
    std::vector<std::pair<std::string, int>> rows;
    forEachCsvRow("a\r\n\n# note\n  b  \n\t\nc", [&](std::string_view line, int number) {
        rows.emplace_back(std::string(line), number);
    });
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 4}, {"c", 6}}));
}

TEST(QuotedText, OneShortLine) {
    EXPECT_EQ(quotedText("abc", 8), "'abc'");
    EXPECT_EQ(quotedText("a\tb\nc\x7F", 8), "'a?b?c?'");
    EXPECT_EQ(quotedText("abcdefghij", 8), "'abcdefgh...'");
    // Not inside a UTF-8 character: "é" is two bytes, cut before it.
    EXPECT_EQ(quotedText("abcdefg\xC3\xA9", 8), "'abcdefg...'");
    EXPECT_EQ(quotedText("", 8), "''");
}

} // namespace
} // namespace dds::entry
