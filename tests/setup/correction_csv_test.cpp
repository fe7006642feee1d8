// SPDX-License-Identifier: MIT
// The correction table as CSV: the forms read alike, and each refusal names its row.
#include "results.h"
#include "setup/correction_csv.h"
#include "support/case_names.h"
#include "support/comma_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dds;
using namespace dds::setup;
using dds::setup::test::refusalOf;
using dds::setup::test::valueOf;

// Builds CSV texts from one generated table, passes them to readCorrectionCsv and compares the
// result with either the expected values or the exact refusal. The accepted and refused forms sit
// in one case list, which a parameterised test walks. The text helpers supply a good table that a
// case then prefixes, cuts or edits, so each case differs from it in one respect. Separate tests
// write the default table and read it back, and repeat the reading under a locale with a decimal
// comma.
std::string rows(const std::string &separator = ",") {
    std::string text;
    // Field 3, for example, gives "30,300". Every row ends in a newline, the last too, so a case
    // can put a row before or after the table without joining two lines.
    for (int field = 1; field <= 12; ++field)
        text += std::to_string(field * 10) + separator + std::to_string(field * 100) + "\n";
    return text;
}

// The rows after the first (10 MHz) one.
std::string rowsFrom20() {
    // Cutting just past the first newline leaves a text that starts at "20,200". A case can then
    // supply its own 10 MHz row without giving that frequency twice.
    const std::string all = rows();
    return all.substr(all.find('\n') + 1);
}

// These must match what rows() generates: entry 0 is the value at 10 MHz, entry 11 the one at 120
// MHz. They are texts without a unit, so a cell such as "100 uW" has to come back as "100".
const CorrectionValues Hundreds{"100", "200", "300", "400",  "500",  "600",
                                "700", "800", "900", "1000", "1100", "1200"};

// The error is compared in full, so rewording a refusal in the reader means changing it here as
// well.
struct CsvCase {
    std::string name;
    std::string text;
    std::string error; // empty: read as Hundreds
};

const std::vector<CsvCase> &csvCases() {
    static const std::vector<CsvCase> cases = {
        {"plain", rows(), ""},
        {"written header", "frequency_MHz,value_uW\n" + rows(), ""},
        {"quoted header and CRLF", "\"Frequency (MHz)\",\"Power (uW)\"\r\n" + rows(), ""},
        {"semicolons", rows(";"), ""},
        {"tabs", rows("\t"), ""},
        {"spaces and quotes around cells", " \"10\" , 100\n" + rowsFrom20(), ""},
        {"reversed, blank lines and comments",
         "# table\n\n120,1200\n110,1100\n100,1000\n90,900\n80,800\n70,700\n60,600\n50,500\n"
         "40,400\n30,300\n20,200\n10.0,100\n",
         ""},
        {"no final newline", rows().substr(0, rows().size() - 1), ""},
        {"units in the cells", "10 MHz,100 uW\n" + rowsFrom20(), ""},
        {"micro sign", "10mhz,100\xC2\xB5W\n" + rowsFrom20(), ""},

        {"empty", "", "t.csv: no value for 10 MHz"},
        {"header only", "frequency_MHz,value_uW\n", "t.csv: no value for 10 MHz"},
        {"a row missing", rows().substr(0, rows().find("30,")) + rows().substr(rows().find("40,")),
         "t.csv: no value for 30 MHz"},
        {"a row twice", rows() + "30,5\n", "t.csv line 13: a second value for 30 MHz"},
        {"a frequency off the grid", "15,100\n" + rows(),
         "t.csv line 1: frequency '15' is not one of 10, 20, ... 120 MHz"},
        {"a frequency in kHz", "10kHz,100\n" + rows(),
         "t.csv line 1: frequency '10kHz' is not one of 10, 20, ... 120 MHz"},
        {"one column", "10\n" + rows(), "t.csv line 1: expected two columns, MHz and uW"},
        {"three columns", "10,100,5\n" + rows(), "t.csv line 1: expected two columns, MHz and uW"},
        {"a second header", "MHz,uW\nMHz,uW\n" + rows(),
         "t.csv line 2: frequency 'MHz' is not one of 10, 20, ... 120 MHz"},
        {"a value out of range",
         "frequency_MHz,value_uW\n" + rows().replace(rows().find("50,500"), 6, "50,20000"),
         "t.csv line 6 value '20000' is out of range (allowed: 0 to 10000 uW)"},
        {"a value with a fraction", "10,100.5\n" + rowsFrom20(),
         "t.csv line 1 value '100.5' is not a whole number (allowed: 0 to 10000 uW)"},
        {"a value not a number", "10,lots\n" + rowsFrom20(),
         "t.csv line 1 value 'lots' is not a number (allowed: 0 to 10000 uW)"},
        {"a value left empty", "10,\n" + rowsFrom20(),
         "t.csv line 1 value '' is not a number (allowed: 0 to 10000 uW)"},
        {"a value in mW", "10,1mW\n" + rowsFrom20(),
         "t.csv line 1 value '1mW' has a wrong unit (allowed: 0 to 10000 uW)"},
        {"too long", std::string(70'000, '#'), "t.csv is too long for a table of 12 rows"},
    };
    return cases;
}

class CorrectionCsv : public testing::TestWithParam<CsvCase> {};

TEST_P(CorrectionCsv, Read) {
    const auto read = readCorrectionCsv(GetParam().text, "t.csv");
    // refusalOf gives "" for a table that was read, so this one comparison covers both kinds of
    // case.
    EXPECT_EQ(refusalOf(read), GetParam().error);
    // valueOf turns a refusal into nullopt, so an unexpected refusal fails the comparison instead
    // of dereferencing a result without a value.
    if (GetParam().error.empty())
        EXPECT_EQ(valueOf(read), Hundreds);
    else
        EXPECT_FALSE(read);
}

// The list and the name generator use the same static vector, so names and cases stay in step.
// GoogleTest needs the resulting names to be unique.
INSTANTIATE_TEST_SUITE_P(Tables, CorrectionCsv, testing::ValuesIn(csvCases()),
                         dds::test::caseNames(csvCases(), &CsvCase::name));

TEST(CorrectionCsvText, WrittenWithHeaderAndReadBack) {
    const control::CorrectionInputs defaults;
    const std::string csv = writeCorrectionCsv(defaults);
    // The literal fixes the header, the row order and the default values together; changing a
    // default breaks this test.
    EXPECT_EQ(csv, "frequency_MHz,value_uW\n10,8000\n20,6800\n30,6800\n40,7100\n50,7500\n"
                   "60,7900\n70,8100\n80,8500\n90,9000\n100,9200\n110,9400\n120,10000\n");
    // Called without a file name, the reader labels its refusals "correction table", as the last
    // check here shows.
    const auto read = readCorrectionCsv(csv);
    ASSERT_TRUE(read) << refusalOf(read);
    EXPECT_EQ(*read, defaults.values);
    // The 10 MHz row is present, so the first gap reported is 20 MHz.
    EXPECT_EQ(refusalOf(readCorrectionCsv("10,1\n")), "correction table: no value for 20 MHz");
}

class CorrectionCsvInCommaLocale : public CommaLocale {};

// The file's separator is '.' everywhere: a comma splits cells, whatever the locale.
TEST_F(CorrectionCsvInCommaLocale, SameTable) {
    EXPECT_EQ(valueOf(readCorrectionCsv(rows(), "t.csv")), Hundreds);
    // The first row is split by a semicolon and the others by commas, all within one text. "10.0"
    // must still read as 10 although the locale writes decimals with a comma.
    EXPECT_EQ(valueOf(readCorrectionCsv("10.0;100\n" + rowsFrom20(), "t.csv")), Hundreds);
}

} // namespace
