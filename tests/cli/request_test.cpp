// SPDX-License-Identifier: MIT
// What dds-ctl's own argument forms send, and the one line it refuses a value with.

#include "cli/correction_command.h"
#include "cli/exit_codes.h"
#include "cli/pll_command.h"
#include "cli/presets_command.h"
#include "cli/set_command.h"
#include "cli/sweep_command.h"
#include "support/control_cases.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace control_cases;
using dds::cli::BadInput;
using std::nullopt;

// The 9-byte output report for 12.5 MHz at 5 dBm, both numbers little-endian. Bytes 2 to 6 hold
// the frequency in millihertz: 00 DD 0E E9 02 reads as 0x02E90EDD00 = 12,500,000,000. Bytes 7 and
// 8 hold the power in microwatts: 5A 0C reads as 0x0C5A = 3162, which is 5 dBm rounded to a whole
// microwatt.
const std::string Output12_5MHz5dBm = "00 20 00 DD 0E E9 02 5A 0C";

// Parses and encodes in one go. Clock and control are fixed so that, with a power given, no
// setting is left out and the reports can be built without a status.
std::string outputOf(const std::string &frequency, const std::optional<std::string> &power) {
    const auto request = dds::cli::parseSet(frequency, power, "internal", "software");
    const auto reports = dds::cli::setReports(request, nullptr);
    // The control mode and the clock come first, the output setting third. With another number of
    // reports the empty string fails the caller's comparison instead of indexing past the end.
    return reports.size() == 3 ? hex(reports[2]) : "";
}

TEST(SetRequest, UnitsOfFrequencyAndPower) {
    // Every pair must encode to the same bytes: a bare number counts as MHz or dBm, letter case
    // and a space before the unit make no difference, and "5." with nothing after the point is
    // still a number.
    const std::pair<std::string, std::string> same[] = {
        {"12.5MHz", "5dBm"},   {"12.5", "5"},       {"12500kHz", "5"},     {"12500000Hz", "5"},
        {"12.5 MHz", "5 dBm"}, {"12.5mhz", "5DBM"}, {"12500KHZ", "5.dBm"}, {"12500000.0hz", "5"},
    };
    for (const auto &[frequency, power] : same)
        EXPECT_EQ(outputOf(frequency, power), Output12_5MHz5dBm) << frequency << " " << power;
}

// A setting left out keeps what the generator reported; the power goes back as it came.
TEST(SetRequest, LeftOutSettingsComeFromTheStatus) {
    // The values are chosen to be recognisable in the reports: 1234 uW is 0x04D2, so a power taken
    // from the status ends the output report with D2 04.
    dds::protocol::StatusReading current;
    current.externalClock = true;
    current.frontPanelControl = true;
    current.powerMicrowatts = 1234;

    // With the frequency alone given, mode, clock and power must all come from the status. The
    // power is sent as the reported microwatts, with no trip through dBm that could round it.
    const auto all = dds::cli::parseSet("12.5MHz", nullopt, nullopt, nullopt);
    EXPECT_TRUE(all.needsStatus());
    EXPECT_EQ(hex(dds::cli::setReports(all, &current)),
              hex(Reports{report(FrontPanelMode), report(ExternalClock),
                          report("00 20 00 DD 0E E9 02 D2 04")}));
    // Without the status nothing is guessed.
    EXPECT_TRUE(dds::cli::setReports(all, nullptr).empty());

    // One missing setting is filled in by itself: the mode comes from the status, while the given
    // clock and power win over the external clock and 1234 uW reported there.
    const auto some = dds::cli::parseSet("12.5MHz", "5dBm", "internal", nullopt);
    EXPECT_EQ(
        hex(dds::cli::setReports(some, &current)),
        hex(Reports{report(FrontPanelMode), report(InternalClock), report(Output12_5MHz5dBm)}));

    // With nothing left out the status has no say even when one is passed: software mode is sent
    // although the status reports front panel control.
    const auto none = dds::cli::parseSet("12.5MHz", "5dBm", "external", "software");
    EXPECT_FALSE(none.needsStatus());
    EXPECT_EQ(hex(dds::cli::setReports(none, &current)),
              hex(Reports{report(SoftwareMode), report(ExternalClock), report(Output12_5MHz5dBm)}));
}

TEST(SweepRequest, UnitsDurationAndCount) {
    // The positional values are start, step and stop; after them come interval, power, duration
    // and count. The page fields must come out as bare numbers, with unit and space removed, while
    // the duration is converted: 2.5 s becomes 2500 ms.
    const auto request =
        dds::cli::parseSweep({{"1MHz", "0.5 MHz", "3mhz"}, "100ms", "-10dBm", "2.5s", nullopt});
    EXPECT_EQ(dds::cli::pageFields(request).start, "1");
    EXPECT_EQ(dds::cli::pageFields(request).step, "0.5");
    EXPECT_EQ(dds::cli::pageFields(request).stop, "3");
    EXPECT_EQ(dds::cli::pageFields(request).time, "100");
    EXPECT_EQ(dds::cli::pageFields(request).power, "-10");
    EXPECT_EQ(request.interval, 100);
    EXPECT_EQ(request.duration, std::chrono::milliseconds(2500));
    EXPECT_FALSE(request.count);

    // Bare numbers take the default units. A count leaves the duration unset, just as the duration
    // above leaves the count unset, so the two can be told apart afterwards.
    const auto counted = dds::cli::parseSweep({{"1", "1", "150"}, "10", "0", nullopt, "7"});
    EXPECT_EQ(counted.count, 7);
    EXPECT_FALSE(counted.duration);
}

TEST(CorrectionRequest, MicrowattUnitAndStateOff) {
    // The first and last values differ from the ten between them, so a table shifted by one entry
    // would show. They also cover three spellings of the unit: "uW", "µW" and none.
    std::vector<std::string> values(12, "5000uW");
    values[0] = "0µW";
    values[11] = "10000";
    const auto reports =
        dds::cli::correctionReports(dds::cli::correctionFromArguments(values), false);
    // One report before the twelve values and one after them make 14. The size is asserted fatally
    // because the lines below index up to 13.
    ASSERT_EQ(reports.size(), 14u);
    EXPECT_EQ(hex(reports[0]), "00 25 00 00 00 00 00 00 00");
    EXPECT_EQ(hex(reports[1]), "00 26 00 00 00 00 00 00 00");
    // Value i travels in report i + 1, whose second byte is 0x26 + i, with the microwatts
    // little-endian in the last two bytes. For i = 1 that is 0x27 and 88 13 = 0x1388 = 5000; for i
    // = 11 it is 0x31 and 10 27 = 0x2710 = 10000.
    EXPECT_EQ(hex(reports[2]), "00 27 00 00 00 00 00 88 13");
    EXPECT_EQ(hex(reports[12]), "00 31 00 00 00 00 00 10 27");
    // The false passed to correctionReports shows up here, in the closing report. The values are
    // sent even when the state is off.
    EXPECT_EQ(hex(reports[13]), CorrectionOff);
}

TEST(PllRequest, SpelledValues) {
    // Three arguments make two reports, the sample clock's being the second. "OFF" is taken in
    // capitals, and the "x", "uA" and "MHz" endings are optional.
    EXPECT_EQ(hex(dds::cli::pllReports("OFF", "75uA", "320MHz")),
              hex(Reports{report("00 12 00 01 00 00 00 00 00"), report(Fs320)}));
    EXPECT_EQ(hex(dds::cli::pllReports("20x", "125", "400")),
              hex(Reports{report("00 12 00 69 00 00 00 00 00"), report(Fs400)}));
}

// One refused input: a label for the failure output, the call to make, and the full text the
// exception must carry.
struct Refusal {
    const char *name;
    std::function<void()> call;
    std::string message;
};

// Runs each call and compares the whole message, so a change of wording, range or unit in a
// refusal breaks a test. An accepted value is recorded without leaving the loop, so the remaining
// cases still run. An exception other than BadInput is not caught here and ends the test.
void expectRefusals(const std::vector<Refusal> &cases) {
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "accepted";
        } catch (const BadInput &refused) {
            EXPECT_EQ(std::string(refused.what()), c.message);
        }
    }
}

// Drops the parsed request, since a refusal shows only as an exception. The defaults stand for
// settings left out, which differs from an empty string: "" is a given value and is refused as not
// a number.
void set(const std::string &frequency, const std::optional<std::string> &power = nullopt,
         const std::optional<std::string> &clock = nullopt,
         const std::optional<std::string> &control = nullopt) {
    dds::cli::parseSet(frequency, power, clock, control);
}

TEST(SetRequest, Refusals) {
    // The allowed range is quoted in the unit that was typed: 250000kHz is answered with 1000 to
    // 200000 kHz, a bare 0.5 with MHz. A wrong unit gets the ranges of all three. The number is
    // plain decimal, so "1e2" is refused although 100 would be in range.
    expectRefusals({
        {"above", [] { set("250MHz"); },
         "frequency '250MHz' is out of range (allowed: 1 to 200 MHz)"},
        {"below, no unit", [] { set("0.5"); },
         "frequency '0.5' is out of range (allowed: 1 to 200 MHz)"},
        {"kHz range", [] { set("250000kHz"); },
         "frequency '250000kHz' is out of range (allowed: 1000 to 200000 kHz)"},
        {"Hz range", [] { set("100Hz"); },
         "frequency '100Hz' is out of range (allowed: 1000000 to 200000000 Hz)"},
        {"wrong unit", [] { set("12.5V"); },
         "frequency '12.5V' has a wrong unit (allowed: 1 to 200 MHz, 1000 to 200000 kHz or "
         "1000000 to 200000000 Hz)"},
        {"comma", [] { set("12,5"); }, "frequency '12,5' is not a number (allowed: 1 to 200 MHz)"},
        {"exponent", [] { set("1e2"); }, "frequency '1e2' is not a number (allowed: 1 to 200 MHz)"},
        {"plus sign", [] { set("+5"); }, "frequency '+5' is not a number (allowed: 1 to 200 MHz)"},
        {"unit alone", [] { set("MHz"); },
         "frequency 'MHz' is not a number (allowed: 1 to 200 MHz)"},
        {"power above", [] { set("100", "11dBm"); },
         "power '11dBm' is out of range (allowed: -25 to 10 dBm)"},
        {"power below", [] { set("100", "-25.5"); },
         "power '-25.5' is out of range (allowed: -25 to 10 dBm)"},
        {"power unit", [] { set("100", "5mW"); },
         "power '5mW' has a wrong unit (allowed: -25 to 10 dBm)"},
        {"empty power", [] { set("100", ""); },
         "power '' is not a number (allowed: -25 to 10 dBm)"},
        {"clock", [] { set("100", nullopt, "intern"); },
         "--clock 'intern' is not internal or external"},
        {"control", [] { set("100", nullopt, nullopt, "front"); },
         "--control 'front' is not software or panel"},
    });
}

// Like set(), keeps just the refusal. The cases below fill the arguments by position, so
// reordering the fields of SweepArguments would change what they test.
void sweep(const dds::cli::SweepArguments &arguments) {
    dds::cli::parseSweep(arguments);
}

TEST(SweepRequest, Refusals) {
    expectRefusals({
        {"no interval",
         [] {
             sweep({{"1", "1", "150"}, nullopt, "0", nullopt, nullopt});
         },
         "--interval is required (allowed: 10 to 60000 ms)"},
        {"no power",
         [] {
             sweep({{"1", "1", "150"}, "100", nullopt, nullopt, nullopt});
         },
         "--power is required (allowed: -25 to 10 dBm)"},
        {"interval below",
         [] {
             sweep({{"1", "1", "150"}, "5", "0", nullopt, nullopt});
         },
         "--interval '5' is out of range (allowed: 10 to 60000 ms)"},
        {"interval not whole",
         [] {
             sweep({{"1", "1", "150"}, "1000.5", "0", nullopt, nullopt});
         },
         "--interval '1000.5' is not a whole number (allowed: 10 to 60000 ms)"},
        {"interval in seconds",
         [] {
             sweep({{"1", "1", "150"}, "1s", "0", nullopt, nullopt});
         },
         "--interval '1s' has a wrong unit (allowed: 10 to 60000 ms)"},
        {"power",
         [] {
             sweep({{"1", "1", "150"}, "100", "12", nullopt, nullopt});
         },
         "--power '12' is out of range (allowed: -25 to 10 dBm)"},
        {"start in kHz",
         [] {
             // Unlike the frequency of a set request, a sweep's start takes MHz alone: 1000kHz
             // equals the lowest allowed start and is still refused.
             sweep({{"1000kHz", "1", "150"}, "100", "0", nullopt, nullopt});
         },
         "start '1000kHz' has a wrong unit (allowed: 1 to 200 MHz)"},
        {"step too small",
         [] {
             // The smallest step, 0.0000001 MHz, is 0.1 Hz; this one is a tenth of that.
             sweep({{"1", "0.00000001", "150"}, "100", "0", nullopt, nullopt});
         },
         "step '0.00000001' is out of range (allowed: 0.0000001 to 200 MHz)"},
        {"stop above",
         [] {
             sweep({{"1", "1", "250"}, "100", "0", nullopt, nullopt});
         },
         "stop '250' is out of range (allowed: 1 to 200 MHz)"},
        {"first bad value in the page's order",
         [] {
             // Interval, start and stop are all bad here. The interval is named, so it is checked
             // before the positional values although it follows them in the arguments.
             sweep({{"0", "1", "250"}, "5", "0", nullopt, nullopt});
         },
         "--interval '5' is out of range (allowed: 10 to 60000 ms)"},
        {"zero duration",
         [] {
             sweep({{"1", "1", "150"}, "100", "0", "0", nullopt});
         },
         "--for '0' is out of range (allowed: 0.001 to 2000000 s)"},
        {"duration in ms",
         [] {
             sweep({{"1", "1", "150"}, "100", "0", "10ms", nullopt});
         },
         "--for '10ms' has a wrong unit (allowed: 0.001 to 2000000 s)"},
        {"no points",
         [] {
             sweep({{"1", "1", "150"}, "100", "0", nullopt, "0"});
         },
         "--count '0' is out of range (allowed: 1 to 2000000000 points)"},
        {"half a point",
         [] {
             sweep({{"1", "1", "150"}, "100", "0", nullopt, "1.5"});
         },
         "--count '1.5' is not a whole number (allowed: 1 to 2000000000 points)"},
        {"both ends",
         [] {
             // Each value would be accepted alone; it is the pair that is refused.
             sweep({{"1", "1", "150"}, "100", "0", "1", "3"});
         },
         "--for and --count cannot be given together"},
    });
}

// Works on its own copy, so the caller's table stays good for the next case and calls can be
// nested to plant two bad values. The index must lie within the table.
std::vector<std::string> withValue(std::vector<std::string> values, std::size_t index,
                                   std::string value) {
    values[index] = std::move(value);
    return values;
}

TEST(TableRequests, Refusals) {
    // Frequency and power alternate, so index 3 is the power of preset 2 and index 6 the frequency
    // of preset 4.
    const std::vector<std::string> presets{"10", "10", "20", "10", "30", "10", "40", "10"};
    // Entry i belongs to (i + 1) * 10 MHz: index 4 is named as 50 MHz, index 11 as 120 MHz.
    const std::vector<std::string> table(12, "8000");
    // Goes through both steps, so a refusal counts whether reading the arguments or building the
    // reports raises it.
    const auto correction = [](const std::vector<std::string> &values) {
        dds::cli::correctionReports(dds::cli::correctionFromArguments(values), true);
    };
    // Capturing by reference works because the calls run before expectRefusals returns, while the
    // tables still exist. With two bad values the one earlier in the table is named, whatever is
    // wrong with each; the last two double cases swap the kinds of error to show it. The
    // multiplier, pump and sample clock must match a listed value, so 4.5 and 80 fail although
    // they lie between allowed ones.
    expectRefusals({
        {"seven preset values",
         [&] {
             dds::cli::presetsReports({presets.begin(), presets.end() - 1});
         },
         "expected 8 values (F1 P1 F2 P2 F3 P3 F4 P4), got 7"},
        {"preset power", [&] { dds::cli::presetsReports(withValue(presets, 3, "12")); },
         "preset 2 power '12' is out of range (allowed: -25 to 10 dBm)"},
        {"preset frequency", [&] { dds::cli::presetsReports(withValue(presets, 6, "abc")); },
         "preset 4 frequency 'abc' is not a number (allowed: 1 to 200 MHz)"},
        {"eleven correction values",
         [&] {
             correction({table.begin(), table.end() - 1});
         },
         "expected 12 values (10, 20, ... 120 MHz) or --csv FILE, got 11"},
        {"correction above", [&] { correction(withValue(table, 11, "10001")); },
         "value for 120 MHz '10001' is out of range (allowed: 0 to 10000 uW)"},
        {"correction below", [&] { correction(withValue(table, 0, "-5")); },
         "value for 10 MHz '-5' is out of range (allowed: 0 to 10000 uW)"},
        {"correction not whole", [&] { correction(withValue(table, 4, "8000.5")); },
         "value for 50 MHz '8000.5' is not a whole number (allowed: 0 to 10000 uW)"},
        {"correction in mW", [&] { correction(withValue(table, 1, "5mW")); },
         "value for 20 MHz '5mW' has a wrong unit (allowed: 0 to 10000 uW)"},
        {"first bad value named",
         [&] { correction(withValue(withValue(table, 8, "x"), 2, "7.5")); },
         "value for 30 MHz '7.5' is not a whole number (allowed: 0 to 10000 uW)"},
        {"a value out of range before a wrong unit",
         [&] { dds::cli::presetsReports(withValue(withValue(presets, 1, "5mW"), 0, "250")); },
         "preset 1 frequency '250' is out of range (allowed: 1 to 200 MHz)"},
        {"a wrong unit before a value out of range",
         [&] { correction(withValue(withValue(table, 5, "10001"), 1, "5mW")); },
         "value for 20 MHz '5mW' has a wrong unit (allowed: 0 to 10000 uW)"},
        {"multiplier 3", [] { dds::cli::pllReports("3", "150", "400"); },
         "--mult '3' is not allowed (allowed: off or 4 to 20)"},
        {"multiplier 21", [] { dds::cli::pllReports("21", "150", "400"); },
         "--mult '21' is not allowed (allowed: off or 4 to 20)"},
        {"multiplier 4.5", [] { dds::cli::pllReports("4.5", "150", "400"); },
         "--mult '4.5' is not allowed (allowed: off or 4 to 20)"},
        {"pump", [] { dds::cli::pllReports("5", "80", "400"); },
         "--pump '80' is not allowed (allowed: 75, 100, 125 or 150 uA)"},
        {"sample clock", [] { dds::cli::pllReports("5", "150", "300"); },
         "--fs '300' is not allowed (allowed: 400 or 320 MHz)"},
        {"no multiplier", [] { dds::cli::pllReports(nullopt, "150", "400"); },
         "--mult is required (allowed: off or 4 to 20)"},
        {"no pump", [] { dds::cli::pllReports("5", nullopt, "400"); },
         "--pump is required (allowed: 75, 100, 125 or 150 uA)"},
        {"no sample clock", [] { dds::cli::pllReports("5", "150", nullopt); },
         "--fs is required (allowed: 400 or 320 MHz)"},
    });
}

} // namespace
