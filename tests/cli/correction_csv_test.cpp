// SPDX-License-Identifier: MIT
#include "cli/correction_command.h"
#include "cli/exit_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dds::cli::BadInput;
using dds::cli::correctionFromCsv;

// Twelve lines from "10,100" to "120,1200" without a header. Each power is ten times its
// frequency, so a value stored in the wrong row shows up in a comparison.
std::string rows(const std::string &separator = ",") {
    std::string text;
    for (int field = 1; field <= 12; ++field)
        text += std::to_string(field * 10) + separator + std::to_string(field * 100) + "\n";
    return text;
}

// Takes the texts as they were read, so a table can be compared before its values are checked as
// numbers.
std::vector<std::string> typed(const dds::cli::CorrectionTable &table) {
    std::vector<std::string> values;
    for (const auto &value : table)
        values.push_back(value.typed);
    return values;
}

// The values of rows() in rising order of frequency, which is the order of the table whatever the
// order of the lines.
const std::vector<std::string> Hundreds{"100", "200", "300", "400",  "500",  "600",
                                        "700", "800", "900", "1000", "1100", "1200"};

// Two cases swap the first row for another spelling: the text after the first newline is rows()
// without "10,100". In the reversed table "10.0" must match 10 MHz, so frequencies are compared as
// numbers, not as text.
TEST(CorrectionCsv, AcceptedForms) {
    const std::pair<const char *, std::string> cases[] = {
        {"plain", rows()},
        {"header", "MHz,uW\n" + rows()},
        {"quoted header and CRLF", "\"Frequency (MHz)\",\"Power (uW)\"\r\n" + rows()},
        {"semicolons", rows(";")},
        {"tabs", rows("\t")},
        {"spaces around", " 10 , 100\n" + rows().substr(rows().find('\n') + 1)},
        {"reversed, blank lines and comments",
         "# table\n\n120,1200\n110,1100\n100,1000\n90,900\n80,800\n70,700\n60,600\n50,500\n"
         "40,400\n30,300\n20,200\n10.0,100\n"},
        {"no final newline", rows().substr(0, rows().size() - 1)},
        {"unit in the frequency cell", "10MHz,100\n" + rows().substr(rows().find('\n') + 1)},
    };
    for (const auto &[name, text] : cases)
        EXPECT_EQ(typed(correctionFromCsv(text, "t.csv")), Hundreds) << name;
}

// Values are only collected here; whether each is allowed is the table's check, with the
// file and line in the message.
TEST(CorrectionCsv, ValuesNamedByLine) {
    const auto table = correctionFromCsv("MHz,uW\n" + rows(), "t.csv");
    EXPECT_EQ(table[0].name, "t.csv line 2 value");
    EXPECT_EQ(table[11].name, "t.csv line 13 value");
    const std::string text = "MHz,uW\n" + rows();
    const std::string bad =
        text.substr(0, text.find("50,500")) + "50,20000\n" + text.substr(text.find("60,600"));
    try {
        dds::cli::correctionReports(correctionFromCsv(bad, "t.csv"), true);
        ADD_FAILURE() << "accepted";
    } catch (const BadInput &refused) {
        EXPECT_STREQ(refused.what(),
                     "t.csv line 6 value '20000' is out of range (allowed: 0 to 10000 uW)");
    }
}

TEST(CorrectionCsv, Refusals) {
    const std::string all = rows();
    // Cuts from the start of the 30 MHz row to the start of the 40 MHz row, which leaves eleven
    // rows.
    const std::string without30 = all.substr(0, all.find("30,")) + all.substr(all.find("40,"));
    const std::pair<std::string, std::string> cases[] = {
        {"", "t.csv: no value for 10 MHz"},
        {"MHz,uW\n", "t.csv: no value for 10 MHz"},
        {without30, "t.csv: no value for 30 MHz"},
        {all + "30,5\n", "t.csv line 13: a second value for 30 MHz"},
        {"15,100\n" + all, "t.csv line 1: frequency '15' is not one of 10, 20, ... 120 MHz"},
        {"10kHz,100\n" + all, "t.csv line 1: frequency '10kHz' is not one of 10, 20, ... 120 MHz"},
        {"10\n" + all, "t.csv line 1: expected two columns, MHz and uW"},
        {"10,100,5\n" + all, "t.csv line 1: expected two columns, MHz and uW"},
        {"MHz,uW\nMHz,uW\n" + all,
         "t.csv line 2: frequency 'MHz' is not one of 10, 20, ... 120 MHz"},
        {std::string(70'000, '#'), "t.csv is too long for a table of 12 rows"},
    };
    for (const auto &[text, message] : cases) {
        try {
            correctionFromCsv(text, "t.csv");
            ADD_FAILURE() << "accepted: " << message;
        } catch (const BadInput &refused) {
            EXPECT_EQ(std::string(refused.what()), message);
        }
    }
}

} // namespace
