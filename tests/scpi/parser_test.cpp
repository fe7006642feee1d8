// SPDX-License-Identifier: MIT
#include "scpi/program_message.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <string>

using namespace dds::scpi;

namespace {

// A parse as one line: units "SOUR:FREQ?" with parameters "1.25E7HZ" (digits E exponent,
// suffix), character data as is, strings in quotes; "!code" for the error after them.
std::string dump(const ParsedMessage &message) {
    std::string text;
    for (const ProgramUnit &unit : message.units) {
        if (!text.empty())
            text += " ; ";
        if (unit.common)
            text += "*";
        // The path is already complete from the root, with what ';' carried over from the header
        // before: the second unit of "FREQ:STAR 1;STOP 2" prints as FREQ:STOP.
        for (std::size_t i = 0; i < unit.path.size(); ++i) {
            text += (i ? ":" : "") + unit.path[i].mnemonic;
            // The '#' keeps a numeric suffix apart from the letters, so PRES2 prints as PRES#2 and
            // a parser that left the 2 in the mnemonic would fail.
            if (unit.path[i].suffix)
                text += "#" + std::to_string(*unit.path[i].suffix);
        }
        if (unit.query)
            text += "?";
        for (std::size_t i = 0; i < unit.parameters.size(); ++i) {
            const Parameter &p = unit.parameters[i];
            text += i ? "," : " ";
            switch (p.kind) {
            case Parameter::Kind::Numeric:
                // The value is digits times ten to the exponent, with no zeros at either end of
                // the digits: 12.500 is 125E-1 and 1000 is 1E3. Zero has no digits left, so a "0"
                // is put in for it, and -0 carries no sign.
                text += (p.number.negative ? "-" : "") +
                        (p.number.digits.empty() ? "0" : p.number.digits) + "E" +
                        std::to_string(p.number.exponent) + p.number.suffix;
                break;
            case Parameter::Kind::Character:
                text += p.text;
                break;
            case Parameter::Kind::String:
                // The text is printed with its doubled quotes already reduced to one and is not
                // escaped again, so 'it''s' prints as 'it's'.
                text += "'" + p.text + "'";
                break;
            }
        }
    }
    // The error comes after the units parsed before it, which shows that they are kept: "FREQ
    // 1;FREQ:" gives "FREQ 1E0 !-102". With no unit before it there is no leading space.
    if (message.error)
        text += (text.empty() ? "!" : " !") + std::to_string(message.error->code);
    return text;
}

// The message also names the test case, through caseNames below.
struct ParseCase {
    const char *message;
    const char *parsed;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// ParseCase. Without it, a failing case would be shown as the raw bytes of its two pointers. Going
// through std::string prints the text in quotes with control characters escaped.
void PrintTo(const ParseCase &c, std::ostream *out) {
    *out << testing::PrintToString(std::string(c.message));
}

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, ParsesAsTheStandardSays) {
    // Comparing one line of text checks units, paths, parameters and error together, and a failure
    // shows both parses in full.
    EXPECT_EQ(dump(parseMessage(GetParam().message)), GetParam().parsed) << GetParam().message;
}

// clang-format off
const ParseCase ParseCases[] = {
    // Headers: case folded, short and long forms kept as written, queries, common commands.
    {"*IDN?", "*IDN?"},
    {"*idn?", "*IDN?"},
    {"freq 1", "FREQ 1E0"},
    {"SOURce:FREQuency:CW 12.5MHz", "SOURCE:FREQUENCY:CW 125E-1MHZ"},
    {":FREQ?", "FREQ?"},
    {"  FREQ?  ", "FREQ?"},
    {"\tFREQ\t100", "FREQ 1E2"},
    {"", ""},
    {"   ", ""},
    {"PRES2 10,5", "PRES#2 1E1,5E0"},
    {"PRES12:DATA?", "PRES#12:DATA?"},
    // ';' continues the path of the previous compound header, ':' goes back to the root.
    {"FREQ:STAR 1;STOP 2", "FREQ:STAR 1E0 ; FREQ:STOP 2E0"},
    {"SOUR:FREQ 1;POW 2", "SOUR:FREQ 1E0 ; SOUR:POW 2E0"},
    {"SOUR:FREQ 1;:POW 2", "SOUR:FREQ 1E0 ; POW 2E0"},
    {"FREQ 1;POW 2", "FREQ 1E0 ; POW 2E0"},
    {"SWE:STEP 1;*WAI;DWEL 1", "SWE:STEP 1E0 ; *WAI ; SWE:DWEL 1E0"},
    {"A:B:C 1;D;E:F;G", "A:B:C 1E0 ; A:B:D ; A:B:E:F ; A:B:E:G"},
    {"FREQ?;", "FREQ?"},
    // Numbers: held exactly, zeros stripped, exponents, signs, suffixes with or without space.
    {"X 007", "X 7E0"},
    {"X 5.", "X 5E0"},
    {"X .5", "X 5E-1"},
    {"X -0", "X 0E0"},
    {"X +12.500", "X 125E-1"},
    {"X 1.25E7", "X 125E5"},
    {"X 1.25e+7", "X 125E5"},
    {"X 125E-9", "X 125E-9"},
    {"X 0.0000001", "X 1E-7"},
    {"X 1000", "X 1E3"},
    {"X 12.5 mhz", "X 125E-1MHZ"},
    {"X -5DBM", "X -5E0DBM"},
    {"X 10 MS", "X 1E1MS"},
    {"X 1EXT", "X 1E0EXT"},
    {"X 1E999", "X 1E999"},
    {"X 1,2 , 3", "X 1E0,2E0,3E0"},
    // Character data and strings.
    {"ROSC:SOUR ext", "ROSC:SOUR EXT"},
    {"X ON,OFF", "X ON,OFF"},
    {"X 'it''s'", "X 'it's'"},
    {"X \"a;b\"", "X 'a;b'"},
    // Errors: the units before a command error are kept.
    {"FREQ 1;FREQ:", "FREQ 1E0 !-102"},
    {"*", "!-102"},
    {";FREQ 1", "!-102"},
    {"FREQ;;POW", "FREQ !-102"},
    {"FREQ : CW", "!-102"},
    {"FREQ 1 2", "!-103"},
    {"FREQ 1;POW 2 3", "FREQ 1E0 !-103"},
    {"FREQ 1,", "!-109"},
    {"FREQ 1,,2", "!-109"},
    {"FREQ ,1", "!-102"},
    {"FREQ?X", "!-102"},
    {"FREQ 1.2.3", "!-121"},
    {"FREQ 1.5E3.2", "!-121"},
    {"FREQ -", "!-120"},
    {"FREQ .", "!-120"},
    {"FREQ 1E1000", "!-123"},
    {"FREQ 1MHZ2", "!-131"},
    {"FREQ 1ABCDEFGHIJKLM", "!-131"},
    {"FREQ #H1F", "!-104"},
    {"FREQ 'open", "!-151"},
    {"FREQUENCYFREQUENCY 1", "!-112"},
    {"X ABCDEFGHIJKLM", "!-144"},
    {"PRES1234567890 1", "!-114"},
    {"FREQ \x01", "!-101"},
    {"FREQ\xff", "!-101"},
    {"FREQ 1 \xc3\xa9", "!-101"},
    {"A:A:A:A:A:A:A:A:A:A:A:A:A:A:A:A:A", "!-113"},
    {"A:A:A:A:A:A:A:A;A:A:A:A:A:A:A:A:A:A", "A:A:A:A:A:A:A:A !-113"},
    // An error deep in a unit ends the message there: the first error stands.
    {"X 1,'open", "!-151"},
    {"X 1,2E1000,3;Y 1", "!-123"},
    {"X 1;Y:Z1234567890 2,'a", "X 1E0 !-114"},
    {"X 1,2MHZ3 4", "!-131"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Messages, ParseTable, testing::ValuesIn(ParseCases),
                         dds::test::caseNames(ParseCases, &ParseCase::message));

TEST(Parser, LongInputsStayLinear) {
    std::string many;
    // Each round adds a complete unit, and the ';' after the last one adds none, so exactly 2000
    // units are expected. FREQ has a single mnemonic, so the paths do not grow from unit to unit.
    for (int i = 0; i < 2000; ++i)
        many += "FREQ 1;";
    EXPECT_EQ(parseMessage(many).units.size(), 2000U);

    // The digits are all ones, so no trailing zero is stripped into the exponent and it stays at
    // the -999 written. The limit that refuses 1E1000 thus applies to the exponent, not to the
    // count of digits.
    const std::string digits(4000, '1');
    const ParsedMessage number = parseMessage("X " + digits + "E-999");
    // The parameter is read by index below, so the test must end here if the unit is not there.
    ASSERT_EQ(number.units.size(), 1U);
    EXPECT_EQ(number.units[0].parameters[0].number.exponent, -999);
}

} // namespace
