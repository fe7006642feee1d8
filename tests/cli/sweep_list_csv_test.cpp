// SPDX-License-Identifier: MIT
// `dds-ctl sweep --list FILE`: from the file's text to the points, or the one line that
// names the row it refuses.

#include "cli/exit_codes.h"
#include "cli/sweep_list_csv.h"
#include "support/comma_locale.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using dds::cli::BadInput;
using dds::cli::sweepListFromCsv;
using dds::control::ListPoint;

// One expected or parsed point in plain form. The comparisons are exact, so hertz is a long
// double: an expected 12500000.5L or 200000000.0004L has to match the parsed value bit for bit,
// without rounding through a double.
struct Row {
    long double hertz;
    double dbm;
    // Empty when the row gives no dwell, which a missing third cell and an empty one both do.
    std::optional<int> dwellMs;
};

// A text that must parse, with the points it must give in file order.
struct Accepted {
    const char *name;
    std::string text;
    std::vector<Row> rows;
    std::optional<int> firstLineWithoutDwell;
};

// The row brings its own newline; none is added here. It builds the lists on either side of the
// point limit: 10000 rows are accepted, 10001 refused.
std::string repeated(const std::string &row, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += row;
    return text;
}

// Reduces a parsed list to the fields the tests compare, in the same order, so that expected
// points can be written as short literals.
std::vector<Row> rowsOf(const dds::cli::SweepList &list) {
    std::vector<Row> rows;
    for (const ListPoint &point : list.sweep.points)
        rows.push_back({point.hertz, point.dbm, point.dwellMs});
    return rows;
}

void expectRows(const std::vector<Row> &got, const std::vector<Row> &want) {
    // The loop indexes both vectors by got's size, so a difference in length has to end the helper
    // here. ASSERT leaves only this function: the calling test goes on with its next check.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Numbered from 1 among the points, so it differs from the line number in the file as soon
        // as there is a header, comment or blank line.
        SCOPED_TRACE("point " + std::to_string(i + 1));
        EXPECT_EQ(got[i].hertz, want[i].hertz);
        EXPECT_EQ(got[i].dbm, want[i].dbm);
        EXPECT_EQ(got[i].dwellMs, want[i].dwellMs);
    }
}

const std::vector<Accepted> &acceptedCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Accepted> cases = {
        {"header, three columns",
         "frequency_Hz,power_dBm,dwell_ms\n1000000,0,20\n12500000.5,-10.25,15\n",
         {{1e6L, 0, 20}, {12500000.5L, -10.25, 15}},
         {}},
        {"no header; a row without a dwell named by its line",
         "1000000,0,10\n2000000,5\n3000000,5\n",
         {{1e6L, 0, 10}, {2e6L, 5, {}}, {3e6L, 5, {}}},
         2},
        {"comments and blank lines count as lines",
         "# bench list\n\n1000000,0,10\n\n# then\n2000000,0\n",
         {{1e6L, 0, 10}, {2e6L, 0, {}}},
         6},
        {"CRLF, semicolons, tabs, spaces and quotes",
         "\"frequency (Hz)\";\"power (dBm)\"\r\n 1000000 ; -25 \r\n\"2000000\"\t10\t60000\r\n",
         {{1e6L, -25, {}}, {2e6L, 10, 60'000}},
         2},
        {"an empty dwell cell is no dwell", "1000000,0,\n", {{1e6L, 0, {}}}, 1},
        {"no final newline", "1000000,0,10", {{1e6L, 0, 10}}, {}},
        {"the ends of every range",
         "1000000,-25,10\n200000000,10,60000\n",
         {{1e6L, -25, 10}, {200e6L, 10, 60'000}},
         {}},
        // Checked as sent: to the nearest millihertz.
        {"within half a millihertz of the top",
         "200000000.0004,0,10\n",
         {{200000000.0004L, 0, 10}},
         {}},
        {"leading zeros, a bare point and a negative zero",
         "0001000000.,-0,0010\n",
         {{1e6L, 0, 10}},
         {}},
        {"a power far below a microwatt's digits is zero",
         "1000000,0." + std::string(400, '0') + "1,10\n",
         {{1e6L, 0, 10}},
         {}},
        {"10000 rows",
         repeated("1000000,0,10\n", 10'000),
         std::vector<Row>(10'000, {1e6L, 0, 10}),
         {}},
    };
    return cases;
}

TEST(SweepListCsv, AcceptedRows) {
    for (const Accepted &c : acceptedCases()) {
        SCOPED_TRACE(c.name);
        // A refusal is caught inside the loop, so one bad case is reported with its reason and the
        // cases after it still run.
        try {
            // The text is parsed from memory; "t.csv" is only the name that a refusal's message
            // would begin with.
            const dds::cli::SweepList list = sweepListFromCsv(c.text, "t.csv");
            expectRows(rowsOf(list), c.rows);
            EXPECT_EQ(list.firstLineWithoutDwell, c.firstLineWithoutDwell);
        } catch (const BadInput &refused) {
            ADD_FAILURE() << refused.what();
        }
    }
}

// A text that must be refused, with the whole message expected for it. The message is compared in
// full, so any change to its wording, limits or line numbers shows up here.
struct Refused {
    const char *name;
    std::string text;
    std::string message;
};

const std::vector<Refused> &refusedCases() {
    // Shared by the two messages about a wrong number of columns. The table's strings copy it, so
    // it need not outlive this call as the static table does.
    const std::string columns = "(frequency_Hz,power_dBm[,dwell_ms])";
    static const std::vector<Refused> cases = {
        {"empty file", "", "t.csv: no points (rows of frequency_Hz,power_dBm[,dwell_ms])"},
        {"header only", "frequency_Hz,power_dBm\n",
         "t.csv: no points (rows of frequency_Hz,power_dBm[,dwell_ms])"},
        {"comments and blank lines only", "# nothing\n\n  \n",
         "t.csv: no points (rows of frequency_Hz,power_dBm[,dwell_ms])"},
        {"one column", "f,p\n1000000,0\n1000000\n",
         "t.csv line 3: expected 2 or 3 columns " + columns + ", got 1"},
        {"four columns", "1000000,0,10,5\n",
         "t.csv line 1: expected 2 or 3 columns " + columns + ", got 4"},
        {"text where the power belongs", "frequency_Hz,power_dBm\n1000000,abc\n",
         "t.csv line 2: power 'abc' is not a number (dBm)"},
        {"a second header", "f,p\nf,p\n", "t.csv line 2: frequency 'f' is not a number (Hz)"},
        {"an exponent", "1e6,0\n", "t.csv line 1: frequency '1e6' is not a number (Hz)"},
        {"a plus sign", "1000000,+5\n", "t.csv line 1: power '+5' is not a number (dBm)"},
        {"infinity", "1000000,inf\n", "t.csv line 1: power 'inf' is not a number (dBm)"},
        {"not a number", "1000000,nan\n", "t.csv line 1: power 'nan' is not a number (dBm)"},
        {"an empty frequency", ",0\n", "t.csv line 1: frequency '' is not a number (Hz)"},
        {"a lone minus", "1000000,-\n", "t.csv line 1: power '-' is not a number (dBm)"},
        // With ',' between cells a decimal comma makes another cell: here a dwell of 5 ms.
        {"a decimal comma", "1000000,0\n1000000,2,5\n",
         "t.csv line 2: dwell '5' not in 10 to 60000 ms"},
        {"frequency above", "1000000,0\n250000000,0\n",
         "t.csv line 2: frequency '250000000' not in 1000000 to 200000000 Hz"},
        {"frequency half a millihertz above the top", "200000000.0005,0\n",
         "t.csv line 1: frequency '200000000.0005' not in 1000000 to 200000000 Hz"},
        {"frequency below", "999999.9994,0\n",
         "t.csv line 1: frequency '999999.9994' not in 1000000 to 200000000 Hz"},
        {"frequency of a thousand digits", "1" + std::string(1000, '0') + ",0\n",
         "t.csv line 1: frequency '10000000000000000000000000000000...' not in 1000000 to "
         "200000000 Hz"},
        {"power above", "1000000,10.001\n", "t.csv line 1: power '10.001' not in -25 to 10 dBm"},
        {"power below", "1000000,-25.5\n", "t.csv line 1: power '-25.5' not in -25 to 10 dBm"},
        {"dwell below", "1000000,0,9\n", "t.csv line 1: dwell '9' not in 10 to 60000 ms"},
        {"dwell above", "1000000,0,60001\n", "t.csv line 1: dwell '60001' not in 10 to 60000 ms"},
        {"dwell beyond 32 bits", "1000000,0,99999999999\n",
         "t.csv line 1: dwell '99999999999' not in 10 to 60000 ms"},
        {"a fraction of a millisecond", "1000000,0,10.5\n",
         "t.csv line 1: dwell '10.5' is not a whole number (ms)"},
        {"a dwell in seconds", "1000000,0,1s\n",
         "t.csv line 1: dwell '1s' is not a whole number (ms)"},
        {"a long cell is cut, control characters shown as '?'",
         "1000000,\x1b[2J" + std::string(40, 'x') + "\n",
         "t.csv line 1: power '?[2Jxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not a number (dBm)"},
        {"10001 rows", "frequency_Hz,power_dBm\n" + repeated("1000000,0\n", 10'001),
         "t.csv line 10002: more than 10000 points"},
        {"more than a list needs", std::string(dds::cli::MaxSweepListBytes + 1, '#'),
         "t.csv is larger than 1048576 bytes, more than a list of 10000 points needs"},
    };
    return cases;
}

TEST(SweepListCsv, RefusalsNameTheRow) {
    for (const Refused &c : refusedCases()) {
        SCOPED_TRACE(c.name);
        try {
            // The returned list is dropped, as only the exception matters. Coming back normally
            // leads to the failure on the next line.
            sweepListFromCsv(c.text, "t.csv");
            ADD_FAILURE() << "accepted";
        } catch (const BadInput &refused) {
            EXPECT_EQ(std::string(refused.what()), c.message);
        }
    }
}

// Whatever the C runtime's separator, the file's is '.'.
class SweepListCsvInCommaLocale : public CommaLocale {};

// Semicolons part the cells here, which leaves the comma free to be mistaken for a decimal
// separator. The expected values are compiled literals and do not depend on the locale.
TEST_F(SweepListCsvInCommaLocale, ReadsThePoint) {
    const dds::cli::SweepList list = sweepListFromCsv("12500000.5;-10.25;15\n", "t.csv");
    expectRows(rowsOf(list), {{12500000.5L, -10.25, 15}});
    // Read with the locale's separator this would be 12500000.5 Hz at 0 dBm, a point within range,
    // so the refusal shows that the locale is not consulted.
    EXPECT_THROW(sweepListFromCsv("12500000,5;0\n", "t.csv"), BadInput);
}

// Gives each test its own temporary directory, removed with the fixture, so files of the same name
// in two tests cannot meet.
class SweepListFile : public ::testing::Test {
protected:
    // An empty name gives the directory itself, with a trailing slash, which serves as the
    // unreadable case.
    std::string path(const char *name) const { return (dir_.path() + "/" + name).toStdString(); }
    void write(const std::string &file, const std::string &text) {
        // Binary mode keeps the line ends exactly as given. Opening truncates, so a second write
        // replaces the first, and the unnamed stream closes at the end of the statement, before
        // the file is read back.
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    QTemporaryDir dir_;
};

TEST_F(SweepListFile, ReadsTheFileItNames) {
    const std::string file = path("list.csv");
    write(file, "frequency_Hz,power_dBm\n1000000,0\n2000000,-3\n");
    const dds::cli::SweepList list = dds::cli::readSweepListFile(file);
    expectRows(rowsOf(list), {{1e6L, 0, {}}, {2e6L, -3, {}}});
    EXPECT_EQ(list.firstLineWithoutDwell, 2);

    write(file, "1000000,0\n2000000,300\n");
    try {
        dds::cli::readSweepListFile(file);
        ADD_FAILURE() << "accepted";
    } catch (const BadInput &refused) {
        EXPECT_EQ(std::string(refused.what()), file + " line 2: power '300' not in -25 to 10 dBm");
    }
}

TEST_F(SweepListFile, RefusesWhatItCannotRead) {
    // A huge file (sparse: no disk space used) is refused by its size, unread.
    const std::string huge = path("huge.csv");
    // The file has to exist before resize_file can extend it.
    write(huge, "");
    // 1 GiB, 1024 times the 1048576 bytes allowed.
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    const std::string missing = path("missing.csv");
    // Each path with its full message. /dev/zero reports no useful size and has no end, so there
    // the bound must hold on the bytes read, not on the file's stated size. The directory and the
    // missing file must give the system's own reason.
    const std::pair<std::string, std::string> cases[] = {
        {huge, huge + " is larger than 1048576 bytes, more than a list of 10000 points needs"},
        {"/dev/zero",
         "/dev/zero is larger than 1048576 bytes, more than a list of 10000 points needs"},
        {missing, "cannot read " + missing + ": No such file or directory"},
        {path(""), "cannot read " + path("") + ": Is a directory"},
    };
    for (const auto &[file, message] : cases) {
        SCOPED_TRACE(file);
        try {
            dds::cli::readSweepListFile(file);
            ADD_FAILURE() << "accepted";
        } catch (const BadInput &refused) {
            EXPECT_EQ(std::string(refused.what()), message);
        }
    }
}

} // namespace
