// SPDX-License-Identifier: MIT
#pragma once

// What each page sends for given inputs: the tables every front end is checked against,
// so the same settings give the same bytes from the window, the command line and the
// remote-control server.

#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "control/sweep_page.h"
#include "protocol/report.h"
#include "protocol/report_codec.h"
#include "support/wire_text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace control_cases {

using dds::protocol::OutputReport;
using dds::test::Reports;

// The tables' short names for the wire text of support/wire_text.h.
inline OutputReport report(std::string_view text) {
    // The literals in the tables give a report as nine two-digit hex bytes separated by spaces;
    // this is the way from that text to the bytes.
    return dds::test::hexReport(text);
}

// The two hex overloads go the other way, so a test can compare and print reports in the same
// notation as the tables: one string for a report, one string per report for a list.
inline std::string hex(const OutputReport &r) {
    return dds::test::hexText(r);
}

inline std::vector<std::string> hex(const Reports &reports) {
    return dds::test::hexLines(reports);
}

// An output setting (CMD_OUTPUT): manual Set and every sweep point.
inline OutputReport output(std::int64_t millihertz, std::int32_t microwatts) {
    // The bytes come from the program's own encoder, so an expectation built here pins the command
    // code and the two numbers but not the encoding. The literals below are spelled out byte by
    // byte and do not depend on it.
    return dds::protocol::encodeCommand(dds::protocol::CMD_OUTPUT, millihertz, microwatts);
}

// The type must be 64 bits wide: 3 MHz is already 3'000'000'000 and past a signed 32-bit integer,
// and the tables go up to 200 * MHz.
inline constexpr std::int64_t MHz = 1'000'000'000; // in millihertz

// Items of the pages' lists and radio groups.
inline constexpr int UnitHz = 0, UnitKHz = 1, UnitMHz = 2, NoItem = -1;
// manualReports compares with External and FrontPanel only, so any other item number is expected
// to give the internal clock or software control.
inline constexpr int Internal = 0, External = 1;
inline constexpr int Software = 0, FrontPanel = 1;

// The two mode reports differ only in their second byte, and the two clock reports below only in
// their third.
inline const char *const SoftwareMode = "00 32 00 00 00 00 00 00 00";
inline const char *const FrontPanelMode = "00 72 00 00 00 00 00 00 00";
inline const char *const InternalClock = "00 12 01 00 00 00 00 00 00";
inline const char *const ExternalClock = "00 12 03 00 00 00 00 00 00";

// Manual settings.

struct ManualCase {
    // addCaseRows finds a row by comparing this text and adds nothing for a name without a match,
    // so when a case is renamed, the tests that pick it by name must follow.
    const char *name;
    // In the rows the order is frequency text, unit item, power text, clock source item, control
    // item.
    dds::control::ManualInputs inputs;
    // What the entry holds once it has been validated: the text as typed if it was accepted ("007"
    // and "5." stay as they are), otherwise the fallback.
    std::string frequencyAfter;
    std::string powerAfter;
    Reports reports; // control mode, clock source, output setting
};

// The mode and clock reports follow from the inputs, but the frequency and power are passed in as
// numbers. The helper does no parsing or rounding, so a row states its expected values
// independently of the page's arithmetic.
inline Reports manualReports(const dds::control::ManualInputs &in, std::int64_t millihertz,
                             std::int32_t microwatts) {
    return {report(in.controlItem == FrontPanel ? FrontPanelMode : SoftwareMode),
            report(in.clockSourceItem == External ? ExternalClock : InternalClock),
            output(millihertz, microwatts)};
}

inline ManualCase manualCase(const char *name, dds::control::ManualInputs in,
                             std::string frequencyAfter, std::string powerAfter,
                             std::int64_t millihertz, std::int32_t microwatts) {
    // This has to come before `in` is moved from: the braced list below is evaluated left to
    // right, so a call placed inside it would read a moved-from object.
    Reports reports = manualReports(in, millihertz, microwatts);
    return {name, std::move(in), std::move(frequencyAfter), std::move(powerAfter),
            std::move(reports)};
}

// The table is built on the first call and lives until the program ends, so references to it stay
// valid. caseNames relies on a lasting table, since its generator keeps a reference and not a
// copy.
inline const std::vector<ManualCase> &manualCases() {
    // Power limits are inclusive at -25 and exclude -26 and 11; 200 MHz is accepted and
    // 200.0000001 is not. As for truncation, 5 dBm is about 3162.28 microwatts and is sent as
    // 3162, while -25 dBm is about 3.16 and is sent as 3.
    static const std::vector<ManualCase> cases = {
        manualCase("12.5 MHz, 5 dBm", {"12.5", UnitMHz, "5", Internal, Software}, "12.5", "5",
                   12'500'000'000, 3162),
        // The frequency is held in a double: 4.1 MHz loses a millihertz, 2.1 MHz does not.
        manualCase("4.1 MHz", {"4.1", UnitMHz, "10", Internal, Software}, "4.1", "10",
                   4'099'999'999, 10'000),
        manualCase("2.1 MHz", {"2.1", UnitMHz, "10", Internal, Software}, "2.1", "10",
                   2'100'000'000, 10'000),
        manualCase("1.9 MHz", {"1.9", UnitMHz, "10", Internal, Software}, "1.9", "10",
                   1'900'000'000, 10'000),
        manualCase("1.0000001 MHz, external", {"1.0000001", UnitMHz, "10", External, Software},
                   "1.0000001", "10", 1'000'000'100, 10'000),
        manualCase("200 MHz, -25 dBm", {"200", UnitMHz, "-25", External, Software}, "200", "-25",
                   200 * MHz, 3),
        manualCase("1 MHz", {"1", UnitMHz, "10", Internal, Software}, "1", "10", 1 * MHz, 10'000),
        manualCase("5. MHz", {"5.", UnitMHz, "10", Internal, Software}, "5.", "10", 5 * MHz,
                   10'000),
        manualCase("007 MHz", {"007", UnitMHz, "10", Internal, Software}, "007", "10", 7 * MHz,
                   10'000),
        manualCase("100000 kHz", {"100000", UnitKHz, "10", Internal, Software}, "100000", "10",
                   100 * MHz, 10'000),
        manualCase("2500.5 kHz", {"2500.5", UnitKHz, "10", Internal, Software}, "2500.5", "10",
                   2'500'500'000, 10'000),
        manualCase("150000000 Hz", {"150000000", UnitHz, "10", Internal, Software}, "150000000",
                   "10", 150 * MHz, 10'000),
        manualCase("1500000 Hz", {"1500000", UnitHz, "10", Internal, Software}, "1500000", "10",
                   1'500'000'000, 10'000),
        manualCase("no unit selected means Hz", {"150000000", NoItem, "10", Internal, Software},
                   "150000000", "10", 150 * MHz, 10'000),
        manualCase("no unit selected: Hz range and fallback",
                   {"100", NoItem, "10", Internal, Software}, "100000000", "10", 100 * MHz, 10'000),
        // The unit changed but not the number: each fallback means 100 MHz.
        manualCase("100 with Hz", {"100", UnitHz, "10", Internal, Software}, "100000000", "10",
                   100 * MHz, 10'000),
        manualCase("100 with kHz", {"100", UnitKHz, "10", Internal, Software}, "100000", "10",
                   100 * MHz, 10'000),
        manualCase("bad frequency", {"12,5", UnitMHz, "10", Internal, Software}, "100", "10",
                   100 * MHz, 10'000),
        manualCase("frequency above the range", {"200.0000001", UnitMHz, "10", Internal, Software},
                   "100", "10", 100 * MHz, 10'000),
        // Powers: DbmToMicrowatts truncated; a bad one falls back to 10 dBm.
        manualCase("3 dBm", {"1", UnitMHz, "3", Internal, Software}, "1", "3", 1 * MHz, 1995),
        manualCase("0 dBm", {"1", UnitMHz, "0", Internal, Software}, "1", "0", 1 * MHz, 1000),
        manualCase("-0 dBm", {"1", UnitMHz, "-0", Internal, Software}, "1", "-0", 1 * MHz, 1000),
        manualCase("lone separator is 0 dBm", {"1", UnitMHz, ".", Internal, Software}, "1", ".",
                   1 * MHz, 1000),
        manualCase("-3 dBm", {"1", UnitMHz, "-3", Internal, Software}, "1", "-3", 1 * MHz, 501),
        manualCase("-10 dBm", {"1", UnitMHz, "-10", Internal, Software}, "1", "-10", 1 * MHz, 100),
        manualCase("-20 dBm", {"1", UnitMHz, "-20", Internal, Software}, "1", "-20", 1 * MHz, 10),
        manualCase("-26 dBm", {"1", UnitMHz, "-26", Internal, Software}, "1", "10", 1 * MHz,
                   10'000),
        manualCase("empty power", {"1", UnitMHz, "", Internal, Software}, "1", "10", 1 * MHz,
                   10'000),
        // Front panel: the entries are still validated and the output setting still sent.
        manualCase("front panel", {"12.5", UnitMHz, "5", Internal, FrontPanel}, "12.5", "5",
                   12'500'000'000, 3162),
        manualCase("front panel, external, fallbacks", {"abc", UnitKHz, "11", External, FrontPanel},
                   "100000", "10", 100 * MHz, 10'000),
    };
    return cases;
}

// Sweep.

// A sweep from Start: the texts Start leaves, its interval, and the frequencies sent at
// Start and at each tick after it, all at one power.
struct SweepCase {
    const char *name;
    // In the rows the order is time, power, start, step, stop, and the same for textsAfter.
    dds::control::SweepInputs inputs;
    dds::control::SweepInputs textsAfter;
    // The time entry as a number after validation, so a rejected "5" gives 1000 and "60000" gives
    // 60'000.
    int interval;
    // A list of n entries covers Start and n - 1 ticks. It is only the beginning of the sweep,
    // which goes on for as long as it is ticked.
    std::vector<std::int64_t> millihertz;
    std::int32_t microwatts;
};

// Unlike the manual page, a sweep is expected to send output settings only, with no control mode
// or clock source report in front.
inline Reports sweepReports(const SweepCase &c) {
    Reports reports;
    for (const std::int64_t f : c.millihertz)
        reports.push_back(output(f, c.microwatts));
    return reports;
}

inline const std::vector<SweepCase> &sweepCases() {
    // The lambda is called at once, so the longer frequency lists can be computed in loops while
    // the table itself stays const and is built only once.
    static const std::vector<SweepCase> cases = [] {
        // Initial texts: 1 to 149 MHz, then 1 again; 150 is never sent.
        std::vector<std::int64_t> initial;
        // The bound is 149 because a point is sent only while it is below the stop.
        for (std::int64_t f = 1; f <= 149; ++f)
            initial.push_back(f * MHz);
        // After 149 the next sum is 150, which is not below the stop, so the tick goes back to the
        // start. The second entry shows that the sweep then steps on as before, making 151 entries
        // in all.
        initial.push_back(1 * MHz);
        initial.push_back(2 * MHz);
        // Repeated addition of 0.1: 1 + 39 steps lands just below 4.9 and is sent.
        std::vector<std::int64_t> tenths;
        // These 38 points, 1.0 to 4.7 MHz, come out at the exact millihertz, so a formula can
        // produce them.
        for (std::int64_t k = 0; k <= 37; ++k)
            tenths.push_back(MHz + k * 100'000'000);
        // The 38th and 39th additions end slightly under 4.8 and 4.9 MHz, and truncation makes
        // each a millihertz short, so they are written out. The next sum is near 5.0, past the
        // stop of 4.9, and the sweep returns to 1 MHz.
        tenths.insert(tenths.end(), {4'799'999'999, 4'899'999'999, 1 * MHz, 1'100'000'000});

        // Default-constructed inputs are the page's initial texts, and validation is expected to
        // leave them unchanged. The interval, frequencies and power in the first row are fixed
        // numbers, so they must be updated if those defaults change.
        const dds::control::SweepInputs defaults;
        // The start is sent without being compared with the stop; each tick then adds the step and
        // returns to the start unless the sum is below the stop. With 1, 0.5 and 3 that gives 1,
        // 1.5, 2, 2.5, then 1 again. With 150 down to 100 each sum is already too high, so 150
        // repeats.
        return std::vector<SweepCase>{
            {"initial texts: 150 is never sent", defaults, defaults, 1000, initial, 10'000},
            {"half steps",
             {"1000", "-25", "1", "0.5", "3"},
             {"1000", "-25", "1", "0.5", "3"},
             1000,
             {1 * MHz, 1'500'000'000, 2 * MHz, 2'500'000'000, 1 * MHz, 1'500'000'000},
             3},
            {"stop between points",
             {"1000", "5", "1", "1", "2.5"},
             {"1000", "5", "1", "1", "2.5"},
             1000,
             {1 * MHz, 2 * MHz, 1 * MHz, 2 * MHz},
             3162},
            {"start above stop: the start at every tick",
             {"1000", "10", "150", "1", "100"},
             {"1000", "10", "150", "1", "100"},
             1000,
             {150 * MHz, 150 * MHz, 150 * MHz, 150 * MHz},
             10'000},
            {"start plus step reaches the stop",
             {"1000", "10", "100", "100", "200"},
             {"1000", "10", "100", "100", "200"},
             1000,
             {100 * MHz, 100 * MHz, 100 * MHz},
             10'000},
            {"largest step",
             {"1000", "10", "1", "200", "200"},
             {"1000", "10", "1", "200", "200"},
             1000,
             {1 * MHz, 1 * MHz, 1 * MHz},
             10'000},
            // 1.9 is held as a double just below it, and the product is truncated.
            {"1.9 MHz start",
             {"1000", "10", "1.9", "1", "4"},
             {"1000", "10", "1.9", "1", "4"},
             1000,
             {1'899'999'999, 2'899'999'999, 3'899'999'999, 1'899'999'999},
             10'000},
            {"step 0.1 accumulates",
             {"1000", "10", "1", "0.1", "4.9"},
             {"1000", "10", "1", "0.1", "4.9"},
             1000,
             tenths,
             10'000},
            // 1 + 2 × 0.2 lands just below 1.4 and is sent; 1.2 is held just below 1.2.
            {"step 0.2 accumulates",
             {"1000", "10", "1", "0.2", "1.4"},
             {"1000", "10", "1", "0.2", "1.4"},
             1000,
             {1 * MHz, 1'199'999'999, 1'399'999'999, 1 * MHz},
             10'000},
            {"smallest step still advances",
             {"10", "10", "1", "0.0000001", "150"},
             {"10", "10", "1", "0.0000001", "150"},
             10,
             {1 * MHz, 1'000'000'100},
             10'000},
            {"bad entries are replaced before the first point",
             {"5", "12", "0", "0.00000001", "250"},
             {"1000", "10", "1", "1", "150"},
             1000,
             {1 * MHz, 2 * MHz},
             10'000},
            {"longest interval",
             {"60000", "10", "200", "1", "150"},
             {"60000", "10", "200", "1", "150"},
             60'000,
             {200 * MHz, 200 * MHz},
             10'000},
        };
    }();
    return cases;
}

// A Start that ends with a conversion error: no interval, nothing sent.
struct SweepErrorCase {
    const char *name;
    dds::control::SweepInputs inputs;
    // The time that cannot be converted stays as typed, while other bad fields are already
    // replaced: "abc" as power becomes "10".
    dds::control::SweepInputs textsAfter;
    // The complete message, with the offending text in quotes exactly as it was entered.
    std::string error;
};

// Both times pass validation, as their unchanged texts show, and fail only in the later conversion
// to an integer. "60000.0" equals the longest interval accepted above, so it is the decimal point
// that is refused, not the size.
inline const std::vector<SweepErrorCase> &sweepErrorCases() {
    static const std::vector<SweepErrorCase> cases = {
        {"time that is not whole",
         {"1000.5", "10", "1", "1", "150"},
         {"1000.5", "10", "1", "1", "150"},
         "'1000.5' is not a valid integer value"},
        {"time 60000.0, the other fields still validated",
         {"60000.0", "abc", "1", "1", "150"},
         {"60000.0", "10", "1", "1", "150"},
         "'60000.0' is not a valid integer value"},
    };
    return cases;
}

// Presets.

struct PresetsCase {
    const char *name;
    dds::control::PresetsInputs inputs;
    std::array<dds::control::PresetTexts, dds::protocol::PresetCount> textsAfter;
    // Millihertz and microwatts for each preset; element 0 belongs to preset 1.
    std::array<std::pair<std::int64_t, std::int32_t>, dds::protocol::PresetCount> sent;
};

// Codes 33 to 36 in preset order.
inline Reports presetsReports(const PresetsCase &c) {
    Reports reports;
    // Counting starts at 1 because the command code is CMD_PRESET plus the preset number; the
    // array index is therefore one less.
    for (int n = 1; n <= dds::protocol::PresetCount; ++n) {
        // The sum is an int, so it is narrowed explicitly to the one-byte code.
        const auto code = static_cast<std::uint8_t>(dds::protocol::CMD_PRESET + n);
        const auto &[frequency, power] = c.sent[n - 1];
        reports.push_back(dds::protocol::encodeCommand(code, frequency, power));
    }
    return reports;
}

// Frequencies here are in MHz with no unit to choose. 1 and 200 are accepted, 0.5 and 200.5 fall
// back to 10, and a bad power falls back to 10 dBm without touching the frequency beside it.
inline const std::vector<PresetsCase> &presetsCases() {
    // The inputs need one more brace level than textsAfter, for the struct around the array. An
    // empty pair of braces, as in the first row, takes the page's initial texts.
    static const std::vector<PresetsCase> cases = {
        {"initial texts",
         {},
         {{{"10", "10"}, {"20", "10"}, {"30", "10"}, {"40", "10"}}},
         {{{10 * MHz, 10'000}, {20 * MHz, 10'000}, {30 * MHz, 10'000}, {40 * MHz, 10'000}}}},
        // Every frequency field falls back to 10, whatever its initial text.
        {"abc in preset 3",
         {{{{"10", "10"}, {"20", "10"}, {"abc", "10"}, {"40", "10"}}}},
         {{{"10", "10"}, {"20", "10"}, {"10", "10"}, {"40", "10"}}},
         {{{10 * MHz, 10'000}, {20 * MHz, 10'000}, {10 * MHz, 10'000}, {40 * MHz, 10'000}}}},
        {"powers out of range",
         {{{{"10", "10.5"}, {"20", "-30"}, {"30", ""}, {"40", "-25"}}}},
         {{{"10", "10"}, {"20", "10"}, {"30", "10"}, {"40", "-25"}}},
         {{{10 * MHz, 10'000}, {20 * MHz, 10'000}, {30 * MHz, 10'000}, {40 * MHz, 3}}}},
        {"bounds and fractions",
         {{{{"200", "5"}, {"12.5", "0"}, {"1", "-10"}, {"200.5", "10"}}}},
         {{{"200", "5"}, {"12.5", "0"}, {"1", "-10"}, {"10", "10"}}},
         {{{200 * MHz, 3162}, {12'500'000'000, 1000}, {1 * MHz, 100}, {10 * MHz, 10'000}}}},
        // No double in between: 2.1 MHz is one millihertz short here, unlike the manual page.
        {"extended precision",
         {{{{"2.1", "0"}, {"4.1", "-3"}, {"1.9", "-20"}, {"0.5", "3"}}}},
         {{{"2.1", "0"}, {"4.1", "-3"}, {"1.9", "-20"}, {"10", "3"}}},
         {{{2'099'999'999, 1000}, {4'100'000'000, 501}, {1'900'000'000, 10}, {10 * MHz, 1995}}}},
    };
    return cases;
}

// Power correction.

using CorrectionTexts = std::array<std::string, dds::control::CorrectionFieldCount>;

// Taken from the page's own defaults, so the rows change with them; initialPoints in
// correctionCases is written by hand and has to be kept in step.
inline CorrectionTexts correctionInitialTexts() {
    return dds::control::CorrectionInputs{}.values;
}

// Works on its own copy, so the caller's texts stay as they were. Each change is a field index,
// counted from 0, and its new text. The index is not checked and must be below
// CorrectionFieldCount.
inline CorrectionTexts correctionTextsWith(CorrectionTexts texts,
                                           std::vector<std::pair<int, std::string>> changes) {
    // The list is a by-value parameter, so its strings can be moved out. If a field is named
    // twice, the later change wins.
    for (auto &[field, text] : changes)
        texts[field] = std::move(text);
    return texts;
}

struct CorrectionCase {
    const char *name;
    // The field texts, then the check box: true expects CorrectionOn, false CorrectionOff.
    dds::control::CorrectionInputs inputs;
    CorrectionTexts textsAfter;
    // Thirteen points then the state; nothing with an error.
    std::vector<std::int32_t> points;
    // Left empty, like the points, in rows that expect an error.
    std::string state; // the correction-state report
    // When set, it is the whole expected outcome apart from the texts: correctionReports then
    // returns no reports.
    std::optional<std::string> error;
};

// These two differ only in the fifth byte. The clock, PLL and sample-clock literals have the same
// second byte, 12, but each kind carries its value in a different later byte and leaves the others
// zero.
inline const char *const CorrectionOn = "00 12 00 00 03 00 00 00 00";
inline const char *const CorrectionOff = "00 12 00 00 01 00 00 00 00";

// Codes 37 to 49 with frequency 0, then the state.
inline Reports correctionReports(const CorrectionCase &c) {
    Reports reports;
    // This must come before the state is used, because error rows hold an empty string there and
    // not the text of a report.
    if (c.error)
        return reports;
    // The loop sends as many points as the row lists and does not check the number, so a row
    // without an error must list all thirteen.
    for (std::size_t point = 0; point < c.points.size(); ++point) {
        const auto code = static_cast<std::uint8_t>(dds::protocol::CMD_CORRECTION + point);
        reports.push_back(dds::protocol::encodeCommand(code, 0, c.points[point]));
    }
    // The state goes out after the last point, whether correction is on or off.
    reports.push_back(report(c.state));
    return reports;
}

inline const std::vector<CorrectionCase> &correctionCases() {
    static const std::vector<CorrectionCase> cases = [] {
        const CorrectionTexts initial = correctionInitialTexts();
        // Twelve fields give thirteen points because the first field is used twice: points 0 and 1
        // both take field 0, and from there point p takes field p - 1. So 8000 appears twice here,
        // and a change to field 3 shows up in point 4.
        const std::vector<std::int32_t> initialPoints = {8000, 8000, 6800, 6800, 7100, 7500, 7900,
                                                         8100, 8500, 9000, 9200, 9400, 10000};
        // A short name for the rows. As a function pointer it keeps the parameter types, so the
        // braced lists of changes still convert.
        const auto with = correctionTextsWith;
        // Values from 0 to 10000 are accepted, and "-0" keeps its text but is sent as 0. Text that
        // validation rejects, such as "1e3" or "10001", becomes 10000 and raises no error; only
        // text that passes validation and is not a plain whole number, such as "1." or "7.5",
        // stops the page.
        return std::vector<CorrectionCase>{
            {"initial texts, correction on",
             {initial, true},
             initial,
             initialPoints,
             CorrectionOn,
             {}},
            {"check box cleared", {initial, false}, initial, initialPoints, CorrectionOff, {}},
            {"bad values fall back to 10000",
             {with(initial, {{0, "-5"}, {1, "10001"}, {2, ""}, {3, "0"}, {11, "1e3"}}), true},
             with(initial, {{0, "10000"}, {1, "10000"}, {2, "10000"}, {3, "0"}, {11, "10000"}}),
             {10000, 10000, 10000, 10000, 0, 7500, 7900, 8100, 8500, 9000, 9200, 9400, 10000},
             CorrectionOn,
             {}},
            {"zero and minus zero",
             {with(initial, {{0, "0"}, {11, "-0"}}), false},
             with(initial, {{0, "0"}, {11, "-0"}}),
             {0, 0, 6800, 6800, 7100, 7500, 7900, 8100, 8500, 9000, 9200, 9400, 0},
             CorrectionOff,
             {}},
            // A value that is not whole stops the page before any point goes out, naming the
            // first such value in point order; every field has been validated.
            {"8000.5 at 50 MHz",
             {with(initial, {{4, "8000.5"}, {8, "abc"}, {9, "7.5"}}), false},
             with(initial, {{4, "8000.5"}, {8, "10000"}, {9, "7.5"}}),
             {},
             {},
             "'8000.5' is not a valid integer value"},
            {"1. at 10 MHz",
             {with(initial, {{0, "1."}, {11, "7.5"}}), true},
             with(initial, {{0, "1."}, {11, "7.5"}}),
             {},
             {},
             "'1.' is not a valid integer value"},
            {"lone separator at 110 MHz",
             {with(initial, {{10, "."}, {11, "7.5"}}), true},
             with(initial, {{10, "."}, {11, "7.5"}}),
             {},
             {},
             "'.' is not a valid integer value"},
        };
    }();
    return cases;
}

// PLL settings.

struct PllCase {
    const char *name;
    // Item numbers, not values: multiplier, charge pump, sample clock. Multiplier item 0 is
    // Disabled and item n from 1 up means n + 3, so 2 is 5 x and 17 is 20 x. Pump item n means 75
    // + 25 n uA, so 3 is 150 uA.
    dds::control::PllInputs inputs;
    // The expected reports as hex text: this one varies with multiplier and pump, sampleClock with
    // the third item alone.
    std::string pll;
    std::string sampleClock;
};

inline const char *const Fs400 = "00 12 00 00 00 01 00 00 00";
inline const char *const Fs320 = "00 12 00 00 00 03 00 00 00";

inline const std::vector<PllCase> &pllCases() {
    // The fourth byte of each row works out as pump item × 32 + multiplier × 2 + 1, with Disabled
    // counted as 0. For 5 x and 150 uA that is 96 + 10 + 1 = 107, or 6B. Defaults apply to each
    // list separately: Disabled with no pump item keeps multiplier 0 and takes pump item 3, giving
    // 96 + 1 = 97, or 61.
    static const std::vector<PllCase> cases = {
        {"initial: 5 x, 150 uA, 400 MHz", {2, 3, 0}, "00 12 00 6B 00 00 00 00 00", Fs400},
        {"Disabled, 75 uA", {0, 0, 0}, "00 12 00 01 00 00 00 00 00", Fs400},
        {"Disabled, 125 uA", {0, 2, 0}, "00 12 00 41 00 00 00 00 00", Fs400},
        {"4 x, 100 uA", {1, 1, 0}, "00 12 00 29 00 00 00 00 00", Fs400},
        {"15 x, 150 uA", {12, 3, 0}, "00 12 00 7F 00 00 00 00 00", Fs400},
        // 20 needs five bits; the fifth lands in the charge-pump bits, as it always has.
        {"20 x, 75 uA", {17, 0, 0}, "00 12 00 29 00 00 00 00 00", Fs400},
        {"20 x, 125 uA, 320 MHz", {17, 2, 1}, "00 12 00 69 00 00 00 00 00", Fs320},
        {"320 MHz", {2, 3, 1}, "00 12 00 6B 00 00 00 00 00", Fs320},
        // Pick-only lists always have an item; one outside them is read as the default.
        {"no item selected", {-1, -1, 0}, "00 12 00 6B 00 00 00 00 00", Fs400},
        {"items past the lists", {18, 4, 0}, "00 12 00 6B 00 00 00 00 00", Fs400},
        {"Disabled, no pump item", {0, -1, 0}, "00 12 00 61 00 00 00 00 00", Fs400},
    };
    return cases;
}

} // namespace control_cases
