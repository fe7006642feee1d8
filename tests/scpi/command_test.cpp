// SPDX-License-Identifier: MIT
// What each command sends, answers and queues, on a fake instrument with a generator held
// that last reported the window's initial settings: 100 MHz, 10 dBm, internal clock,
// software control (flags D2).

#include "session_harness.h"
#include "support/case_names.h"
#include "support/comma_locale.h"
#include "support/control_cases.h"

#include "protocol/report_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace control_cases;
using scpi_test::SessionHarness;

namespace {

using Hex = std::vector<std::string>;

// Runs SCPI messages through a session on a fake instrument and compares three results: the
// reports submitted, the response text and the error numbers queued. CommandCase rows from
// commandCases() hold most single-message checks, with manual, presets and correction building the
// expected reports as hex text. The tests after the table cover what needs several steps or a
// changed instrument: error texts, event bits, a missing generator or status, and the sweep. Each
// test builds its own SessionHarness, so held settings and queued errors do not carry over.
struct CommandCase {
    const char *message;
    Hex reports;
    std::string response;
    std::vector<int> errors;
};

// GoogleTest prints a failing parameter with this operator, so the failure shows the SCPI message.
std::ostream &operator<<(std::ostream &out, const CommandCase &c) {
    return out << c.message;
}

// The three reports of one Manual page Set, in the order they must be sent. The defaults match the
// harness's initial status. Power is given in microwatts although commands take dBm: 5 dBm is
// 10^0.5 mW, so 3162, and -25 dBm rounds to 3.
Hex manual(std::int64_t millihertz, std::int32_t microwatts, const char *mode = SoftwareMode,
           const char *clock = InternalClock) {
    return {mode, clock, hex(output(millihertz, microwatts))};
}

// Joins the reports of successive commands in sending order, so a message with two sets reads as
// manual(...) + manual(...). The left side is taken by value and the operands stay unchanged.
Hex operator+(Hex a, const Hex &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The pairs are millihertz and microwatts for presets 1 to 4. The first pair uses CMD_PRESET + 1,
// hence the + 1 on the zero-based index. A change to one preset still expects four reports, with
// the other three at their held values.
Hex presets(std::vector<std::pair<std::int64_t, std::int32_t>> sent) {
    Hex reports;
    for (std::size_t n = 0; n < sent.size(); ++n)
        reports.push_back(hex(dds::protocol::encodeCommand(
            static_cast<std::uint8_t>(dds::protocol::CMD_PRESET + n + 1), sent[n].first,
            sent[n].second)));
    return reports;
}

// Each point goes out under its own command number, CMD_CORRECTION + k, with the frequency
// argument 0 and the point in microwatts as the power argument. The state report comes last.
Hex correction(std::vector<std::int32_t> points, const char *state) {
    Hex reports;
    for (std::size_t k = 0; k < points.size(); ++k)
        reports.push_back(hex(dds::protocol::encodeCommand(
            static_cast<std::uint8_t>(dds::protocol::CMD_CORRECTION + k), 0, points[k])));
    reports.push_back(state);
    return reports;
}

// Thirteen points are sent but clients give and read twelve: the first value goes out twice. So
// POW:CORR:DATA 1,2,...,12 sends 1,1,2,...,12, and the query answers 8000 once for the two leading
// 8000s here.
const std::vector<std::int32_t> InitialPoints = {8000, 8000, 6800, 6800, 7100, 7500, 7900,
                                                 8100, 8500, 9000, 9200, 9400, 10000};

// A row gives the message, the reports expected in order, the response, and the error numbers.
// Commands take effect one by one as the message is read, so in "FREQ 1MHZ;POW 5;FREQ 1 2" the
// first two sets are sent before the syntax error ends it. A header after ';' continues at the
// level of the previous one (PLL:MULT 4;PUMP 100) unless ':' takes it back to the root.
const std::vector<CommandCase> &commandCases() {
    // Built on the first call and kept, so both calls in INSTANTIATE_TEST_SUITE_P see the same
    // vector. Among the last rows, *RST puts the PLL multiplier back to 5 without a send: only the
    // report pair of PLL:MULT 20 is expected.
    static const std::vector<CommandCase> cases = {
        // Manual page: every set sends control mode, clock source and output, with the
        // page's other inputs as the server holds them (initially 100 MHz, 10 dBm).
        {"FREQ 12.5MHZ", manual(12'500'000'000, 10'000), "", {}},
        {"freq 12.5 mhz;pow 5",
         manual(12'500'000'000, 10'000) + manual(12'500'000'000, 3162),
         "",
         {}},
        {"SOUR:FREQ:CW 12500000", manual(12'500'000'000, 10'000), "", {}},
        {"FREQ 1.25E7", manual(12'500'000'000, 10'000), "", {}},
        {"FREQ 12500KHZ", manual(12'500'000'000, 10'000), "", {}},
        // The Manual page's double: 4.1 in MHz loses a millihertz, 4100000 in Hz does not.
        {"FREQ 4.1MHZ", manual(4'099'999'999, 10'000), "", {}},
        {"FREQ 4100000", manual(4'100'000'000, 10'000), "", {}},
        {"FREQ 200MHZ", manual(200 * MHz, 10'000), "", {}},
        {"FREQ 1000KHZ", manual(1 * MHz, 10'000), "", {}},
        {"POW -25", manual(100 * MHz, 3), "", {}},
        {"SOUR:POW:LEV:IMM:AMPL -3 DBM", manual(100 * MHz, 501), "", {}},
        {"POW 10", manual(100 * MHz, 10'000), "", {}},
        {"ROSC:SOUR EXT", manual(100 * MHz, 10'000, SoftwareMode, ExternalClock), "", {}},
        {"ROSC:SOUR EXTernal;SOUR INT",
         manual(100 * MHz, 10'000, SoftwareMode, ExternalClock) + manual(100 * MHz, 10'000),
         "",
         {}},
        {"SYST:LOC", manual(100 * MHz, 10'000, FrontPanelMode), "", {}},
        {"SYST:LOC;REM",
         manual(100 * MHz, 10'000, FrontPanelMode) + manual(100 * MHz, 10'000),
         "",
         {}},
        // Refused: queued, nothing sent.
        {"FREQ 250MHZ", {}, "", {-222}},
        {"FREQ 0.5MHZ", {}, "", {-222}},
        {"FREQ 100", {}, "", {-222}},
        {"FREQ 200.0000001MHZ", {}, "", {-222}},
        {"POW 11", {}, "", {-222}},
        {"POW -26", {}, "", {-222}},
        {"FREQ 10GHZ", {}, "", {-131}},
        {"POW 5W", {}, "", {-131}},
        {"FREQ ON", {}, "", {-104}},
        {"FREQ 'ten'", {}, "", {-104}},
        {"FREQ", {}, "", {-109}},
        {"FREQ 1MHZ,2", {}, "", {-108}},
        {"ROSC:SOUR FOO", {}, "", {-224}},
        {"ROSC:SOUR 1", {}, "", {-104}},
        {"FREQ:CW:FOO 1", {}, "", {-113}},
        {"FREQUENC 1MHZ", {}, "", {-113}},
        {"SYST:LOC 1", {}, "", {-108}},
        // An execution error leaves the rest of the message; a command error ends it.
        {"FREQ 1MHZ;FREQ 2000MHZ;POW 5",
         manual(1 * MHz, 10'000) + manual(1 * MHz, 3162),
         "",
         {-222}},
        {"FREQ 1MHZ;BOGUS;POW 5", manual(1 * MHz, 10'000), "", {-113}},
        {"FREQ 1MHZ;POW 5;FREQ 1 2", manual(1 * MHz, 10'000) + manual(1 * MHz, 3162), "", {-103}},
        {"FREQ 1MHZ;:FREQ 1 HZZ;POW 5", manual(1 * MHz, 10'000), "", {-131}},

        // Presets page: every set sends all four.
        {"PRES2 12.5MHZ,5",
         presets(
             {{10 * MHz, 10'000}, {12'500'000'000, 3162}, {30 * MHz, 10'000}, {40 * MHz, 10'000}}),
         "",
         {}},
        {"PRES 2MHZ,0",
         presets({{2 * MHz, 1000}, {20 * MHz, 10'000}, {30 * MHz, 10'000}, {40 * MHz, 10'000}}),
         "",
         {}},
        {"PRES:DATA 1MHZ,0,2.1MHZ,-3,3000000,-10,200MHZ,10",
         presets({{1 * MHz, 1000}, {2'099'999'999, 501}, {3 * MHz, 100}, {200 * MHz, 10'000}}),
         "",
         {}},
        {"PRES5 1MHZ,0", {}, "", {-114}},
        {"PRES0 1MHZ,0", {}, "", {-114}},
        {"PRES2 250MHZ,0", {}, "", {-222}},
        {"PRES2 12.5MHZ", {}, "", {-109}},
        {"PRES:DATA 1MHZ,0,2MHZ,0,3MHZ,0,4MHZ,11", {}, "", {-222}},

        // Power correction page: the thirteen points and the state, always together.
        {"POW:CORR OFF", correction(InitialPoints, CorrectionOff), "", {}},
        {"SOUR:POW:CORR:STAT 1", correction(InitialPoints, CorrectionOn), "", {}},
        {"POW:CORR:DATA 1,2,3,4,5,6,7,8,9,10,11,0UW",
         correction({1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}, CorrectionOn),
         "",
         {}},
        {"POW:CORR:DATA 1,2,3", {}, "", {-109}},
        {"POW:CORR:DATA 10001,2,3,4,5,6,7,8,9,10,11,12", {}, "", {-222}},
        {"POW:CORR:DATA 1,2,3,4,8000.5,6,7,8,9,10,11,12", {}, "", {-224}},
        {"POW:CORR:DATA 1,2,3,4,5,6,7,8,9,10,11,-1", {}, "", {-222}},
        {"POW:CORR MAYBE", {}, "", {-224}},
        // The table and the state in one Set.
        {"POW:CORR:DATA 1,2,3,4,5,6,7,8,9,10,11,12,OFF",
         correction({1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, CorrectionOff),
         "",
         {}},
        {"POW:CORR:DATA 1,2,3,4,5,6,7,8,9,10,11,12,MAYBE", {}, "", {-224}},
        {"POW:CORR:DATA 1,2,3,4,5,6,7,8,9,10,11,12,ON,1", {}, "", {-108}},

        // APPL: the Manual page's whole Set in one; KEEP and what is left out go out as the
        // generator reports them, whatever a client gave before.
        {"APPL 12.5MHZ,5,EXT,PAN",
         manual(12'500'000'000, 3162, FrontPanelMode, ExternalClock),
         "",
         {}},
        {"APPL 12500KHZ,KEEP,EXT",
         manual(12'500'000'000, 10'000, SoftwareMode, ExternalClock),
         "",
         {}},
        {"POW 5;:APPL 2000000", manual(100 * MHz, 3162) + manual(2 * MHz, 10'000), "", {}},
        {"APPL", {}, "", {-109}},
        {"APPL 12.5MHZ,5,INT,SOFT,1", {}, "", {-108}},
        {"APPL 250MHZ", {}, "", {-222}},
        {"APPL 12.5MHZ,5,BOTH", {}, "", {-224}},
        {"APPL 12.5MHZ,5,INT,KEYS", {}, "", {-224}},

        // PLL page: the PLL configuration and the sample clock, always together.
        {"PLL:MULT OFF", {"00 12 00 61 00 00 00 00 00", Fs400}, "", {}},
        {"PLL:MULT 20", {"00 12 00 69 00 00 00 00 00", Fs400}, "", {}},
        {"PLL:MULT 4;PUMP 100",
         {"00 12 00 69 00 00 00 00 00", Fs400, "00 12 00 29 00 00 00 00 00", Fs400},
         "",
         {}},
        {"PLL:PUMP 75UA", {"00 12 00 0B 00 00 00 00 00", Fs400}, "", {}},
        {"PLL:FS 320MHZ", {"00 12 00 6B 00 00 00 00 00", Fs320}, "", {}},
        {"PLL:FS 320000000", {"00 12 00 6B 00 00 00 00 00", Fs320}, "", {}},
        {"PLL:MULT 3", {}, "", {-222}},
        {"PLL:MULT 4.5", {}, "", {-224}},
        {"PLL:PUMP 80", {}, "", {-224}},
        {"PLL:FS 300MHZ", {}, "", {-224}},
        {"PLL:FS 400.5MHZ", {}, "", {-224}},
        // The three in one Set.
        {"PLL:DATA 20,125,320MHZ;DATA?",
         {"00 12 00 69 00 00 00 00 00", Fs320},
         "20,125,320000000",
         {}},
        {"PLL:DATA OFF,75,400MHZ", {"00 12 00 01 00 00 00 00 00", Fs400}, "", {}},
        {"PLL:DATA 3,150,400MHZ", {}, "", {-222}},
        {"PLL:DATA 5,150,300MHZ", {}, "", {-224}},
        {"PLL:DATA 5,150", {}, "", {-109}},

        // Sweep settings send nothing; their checks are the Sweep page's.
        {"FREQ:STAR 2MHZ;STOP 10MHZ", {}, "", {}},
        {"SWE:DWEL 0.0105", {}, "", {-224}},
        {"SWE:DWEL 5MS", {}, "", {-222}},
        {"SWE:DWEL 61", {}, "", {-222}},
        {"SWE:STEP 0.01HZ", {}, "", {-222}},
        {"SWE:POW 12", {}, "", {-222}},
        {"FREQ:STOP 0", {}, "", {-222}},

        // Queries: the generator's report for what it reports, the page's inputs otherwise.
        {"FREQ?", {}, "100000000.000", {}},
        {"POW?", {}, "10.00", {}},
        {"ROSC:SOUR?", {}, "INT", {}},
        {"POW:CORR?", {}, "1", {}},
        {"SYST:STAT?", {}, "100000000.000,10.00,10000,INT,SOFT,1,125,1,1,0", {}},
        {"*IDN?", {}, "dds-panel,DDS generator,SN-42,1.0.0", {}},
        {"*IDN?;FREQ?;:POW?", {}, "dds-panel,DDS generator,SN-42,1.0.0;100000000.000;10.00", {}},
        {"PRES2?", {}, "20000000,10", {}},
        {"PRES:DATA?", {}, "10000000,10,20000000,10,30000000,10,40000000,10", {}},
        {"POW:CORR:DATA?", {}, "8000,6800,6800,7100,7500,7900,8100,8500,9000,9200,9400,10000", {}},
        {"PLL:MULT?;PUMP?;FS?", {}, "5;150;400000000", {}},
        {"FREQ:STAR?;STOP?;:SWE:STEP?;DWEL?;POW?;STAT?",
         {},
         "1000000;150000000;1000000;1;10;0",
         {}},
        {"FREQ:STAR 1.5MHZ;STAR?;:SWE:DWEL 250MS;DWEL?", {}, "1500000;0.25", {}},
        {"PLL:MULT OFF;MULT?", {"00 12 00 61 00 00 00 00 00", Fs400}, "OFF", {}},
        {"SYST:VERS?", {}, "1999.0", {}},
        {"*TST?", {}, "0", {}},
        {"FREQ? 1", {}, "", {-108}},
        {"*IDN", {}, "", {-113}},
        {"SYST:ERR:COUN?", {}, "0", {}},
        {"*OPC?", {}, "1", {}},
        {"*WAI;*OPC;*ESR?", {}, "1", {}},
        {"BOGUS;*ESR?", {}, "", {-113}},
        {"*ESE 36;*ESE?;*SRE 4;*SRE?", {}, "36;4", {}},
        {"*ESE 256", {}, "", {-222}},
        {"*ESE 1HZ", {}, "", {-138}},
        {"PLL:MULT 20;*RST;MULT?", {"00 12 00 69 00 00 00 00 00", Fs400}, "5", {}},
    };
    return cases;
}

class CommandTable : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandTable, SendsAnswersAndQueues) {
    const CommandCase &c = GetParam();
    SessionHarness h;
    // The message has to run before the reports and errors are read. An empty response stands for
    // no answer at all, as with a set or a refused query.
    EXPECT_EQ(h.send(c.message), c.response);
    EXPECT_EQ(hex(h.instrument.reports()), c.reports);
    // The whole list is compared, so an additional error fails the case as well. Reading the
    // errors also empties the queue, which the sweep tests below depend on.
    EXPECT_EQ(h.errors(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTable, testing::ValuesIn(commandCases()),
                         dds::test::caseNames(commandCases(), &CommandCase::message));

TEST(Commands, ErrorsSayWhatWasRefusedAndWhy) {
    SessionHarness h;
    // Each refusal is an execution error that lets the message go on; the undefined header would
    // end it and therefore stands last. Errors come out oldest first, and an empty queue answers
    // 0. The dwell is given in seconds but checked in milliseconds, so 0.0105 is reported as 10.5.
    h.send("FREQ 250MHZ;:POW -30;:SWE:DWEL 0.0105;:PLL:PUMP 80;:FOO:BAR 1");
    EXPECT_EQ(h.nextError(), "-222,\"Data out of range;frequency 250 MHz not in 1 to 200 MHz\"");
    EXPECT_EQ(h.nextError(), "-222,\"Data out of range;power -30 dBm not in -25 to 10 dBm\"");
    EXPECT_EQ(h.nextError(),
              "-224,\"Illegal parameter value;'10.5' is not a valid integer value\"");
    EXPECT_EQ(h.nextError(), "-224,\"Illegal parameter value;80 uA: 75, 100, 125 or 150 uA\"");
    EXPECT_EQ(h.nextError(), "-113,\"Undefined header;:FOO:BAR\"");
    EXPECT_EQ(h.nextError(), "0,\"No error\"");
}

// Each page's refusal names its field in its unit; the first refused value in the page's
// order is the one named, whichever the reason.
TEST(Commands, RefusalsNameTheFieldOfEachPage) {
    SessionHarness h;
    // Seven commands give seven errors, one each. PRES:DATA holds two bad values, -30 dBm in
    // preset 2 and 300 MHz in preset 4, and only the first is named. In the second correction
    // table 8000.5 comes before -1, so the error is -224 and not -222. Limits follow the unit the
    // client used: FREQ 100 is answered in Hz.
    h.send("FREQ 100;:PRES2 250MHZ,0;:PRES:DATA 1MHZ,0,2MHZ,-30,3MHZ,0,300MHZ,0;"
           ":POW:CORR:DATA 1,2,3,4,5,6,7,8,9,10,11,10001;"
           ":POW:CORR:DATA 1,2,3,4,8000.5,6,7,8,9,10,11,-1;"
           ":SWE:DWEL 5MS;STEP 0.01HZ");
    const std::vector<std::string> expected = {
        "-222,\"Data out of range;frequency 100 Hz not in 1000000 to 200000000 Hz\"",
        "-222,\"Data out of range;preset 2 frequency 250 MHz not in 1 to 200 MHz\"",
        "-222,\"Data out of range;preset 2 power -30 dBm not in -25 to 10 dBm\"",
        "-222,\"Data out of range;correction at 120 MHz 10001 uW not in 0 to 10000 uW\"",
        "-224,\"Illegal parameter value;'8000.5' is not a valid integer value\"",
        "-222,\"Data out of range;dwell 5 ms not in 10 to 60000 ms\"",
        "-222,\"Data out of range;step 0.00000001 MHz not in 0.0000001 to 200 MHz\"",
    };
    for (const std::string &error : expected)
        EXPECT_EQ(h.nextError(), error);
    EXPECT_EQ(h.nextError(), "0,\"No error\"");
    // Refused commands must not reach the instrument, not even with the valid part of their
    // values.
    EXPECT_TRUE(h.instrument.submissions.empty());
}

TEST(Commands, EveryErrorClassSetsItsEventBit) {
    SessionHarness h;
    h.send("FOO");
    // The event register has a bit per error class: 32 for a command error, 16 for an execution
    // error, 8 for a device error and 4 for a query error.
    EXPECT_EQ(h.send("*ESR?"), "32");
    EXPECT_EQ(h.send("*ESR?"), "0"); // read clears it
    h.send("FREQ 300MHZ");
    EXPECT_EQ(h.send("*ESR?"), "16");
    // These two errors are put in directly through raise. They are of different classes, so the
    // register adds up to 4 + 8 = 12.
    h.session.raise({dds::scpi::error::QueryInterrupted, {}});
    h.session.raise({dds::scpi::error::InputBufferOverrun, {}});
    EXPECT_EQ(h.send("*ESR?"), "12");
    // Reading *ESR? clears the events but leaves the error queue filled, which status bit 4 still
    // shows. *CLS empties the queue, and the bit goes with it.
    EXPECT_EQ(h.send("*STB?"), "4"); // errors waiting
    h.send("*CLS");
    EXPECT_EQ(h.send("*STB?"), "0");
    EXPECT_EQ(h.errors(), std::vector<int>{});
}

TEST(Commands, NothingIsSentWithoutAGenerator) {
    SessionHarness h;
    h.instrument.held.reset();
    // The missing generator is an execution error, so all six commands are tried and each queues
    // its own -241. The final query is among them and adds nothing to the response.
    EXPECT_EQ(h.send("FREQ 10MHZ;:PRES1 1MHZ,0;:POW:CORR ON;:PLL:MULT 4;:INIT;:FREQ?"), "");
    EXPECT_EQ(h.errors(), (std::vector<int>{-241, -241, -241, -241, -241, -241}));
    EXPECT_TRUE(h.instrument.submissions.empty());
    EXPECT_TRUE(h.instrument.sweepStarts.empty());
    // Identification works without a generator, with 0 in the serial field.
    EXPECT_EQ(h.send("*IDN?"), "dds-panel,DDS generator,0,1.0.0");
}

TEST(Commands, AQueryBeforeTheFirstStatusReportIsStale) {
    SessionHarness h;
    // A generator is still held here, but it has not reported yet. Both queries fail with -230
    // instead of answering an assumed value, and *OPC?, which needs no report, still answers.
    h.instrument.status.reset();
    EXPECT_EQ(h.send("FREQ?;POW?;*OPC?"), "1");
    EXPECT_EQ(h.errors(), (std::vector<int>{-230, -230}));
}

// A Manual-page command changes its own setting: the others go out as the generator
// reported them (to the millihertz and microwatt) until a client gives them.
TEST(Commands, AManualCommandChangesOnlyItsOwnSetting) {
    SessionHarness h;
    h.instrument.status = dds::protocol::decodeStatus(report("00 35 1C DC DF 02 F5 01 0B"));
    // Only the power is given, so the reported 12,345,678,901 mHz, front-panel control and
    // external clock must go out unchanged. A detour through rounded page texts would lose the
    // last digits.
    h.send("POW 5");
    EXPECT_EQ(hex(h.instrument.reports()),
              manual(12'345'678'901, 3162, FrontPanelMode, ExternalClock));
    // The fake keeps its submissions, so they are cleared before the next command is compared. The
    // 5 dBm from the first command must now be held, as the report never took it over.
    h.instrument.submissions.clear();
    h.send("FREQ 10MHZ");
    EXPECT_EQ(hex(h.instrument.reports()), manual(10 * MHz, 3162, FrontPanelMode, ExternalClock));
    h.instrument.submissions.clear();
    // Two commands are two full Sets: the first changes only the control mode and keeps the
    // external clock, the second then changes the clock with software control already held.
    h.send("SYST:REM;:ROSC:SOUR INT");
    EXPECT_EQ(hex(h.instrument.reports()),
              manual(10 * MHz, 3162, SoftwareMode, ExternalClock) + manual(10 * MHz, 3162));
    // Given, the settings no longer follow the reports; *RST forgets them.
    h.instrument.status = dds::protocol::decodeStatus(report("00 00 E8 76 48 17 10 27 0B"));
    h.instrument.submissions.clear();
    // The first POW 0 uses the held 10 MHz, software control and internal clock despite the new
    // report. After *RST the same command takes 100 MHz, front-panel control and external clock
    // from that report.
    h.send("POW 0;*RST;POW 0");
    EXPECT_EQ(hex(h.instrument.reports()),
              manual(10 * MHz, 1000) + manual(100 * MHz, 1000, FrontPanelMode, ExternalClock));
    EXPECT_EQ(h.errors(), std::vector<int>{});
}

TEST(Commands, ManualSetsWaitForTheFirstStatusReport) {
    SessionHarness h;
    h.instrument.status.reset();
    // A Manual page Set sends the other settings as well, and before the first report there is
    // nothing to fill them with. Each command is refused with -230 rather than sent with defaults.
    h.send("FREQ 10MHZ;POW 0;ROSC:SOUR EXT;:SYST:REM");
    EXPECT_EQ(h.errors(), (std::vector<int>{-230, -230, -230, -230}));
    EXPECT_TRUE(h.instrument.submissions.empty());
}

TEST(Commands, IdentityFieldsCannotBreakTheResponse) {
    SessionHarness h;
    // Comma, semicolon and newline separate fields, responses and messages. Each becomes a space,
    // so the answer keeps its four fields, and an empty serial is answered as 0.
    h.instrument.held = dds::scpi::GeneratorIdentity{"A,B;C\n"};
    EXPECT_EQ(h.send("*IDN?"), "dds-panel,DDS generator,A B C ,1.0.0");
    h.instrument.held = dds::scpi::GeneratorIdentity{""};
    EXPECT_EQ(h.send("*IDN?"), "dds-panel,DDS generator,0,1.0.0");
}

TEST(Commands, AReportedPowerOfZeroIsMinusInfinity) {
    SessionHarness h;
    // Zero power has no logarithm, so the dBm value is SCPI's number for negative infinity,
    // -9.9E37. SYST:STAT? gives the plain 0 in microwatts next to it.
    h.instrument.status = dds::protocol::decodeStatus(report("00 00 E8 76 48 17 00 00 00"));
    EXPECT_EQ(h.send("POW?"), "-9.9E37");
    EXPECT_EQ(h.send("SYST:STAT?"), "100000000.000,-9.9E37,0,INT,SOFT,0,75,0,0,0");
}

TEST(Sweep, StartsWithThePagesInputsAsSet) {
    SessionHarness h;
    // INIT passes the inputs as text in the page's units: 500KHZ arrives as 0.5 in MHz and 10MS as
    // 10 in milliseconds. The power stays in dBm.
    h.send("FREQ:STAR 2MHZ;STOP 10MHZ;:SWE:STEP 500KHZ;DWEL 10MS;POW -5;:INIT");
    ASSERT_EQ(h.instrument.sweepStarts.size(), 1U);
    const dds::control::SweepInputs &in = h.instrument.sweepStarts[0];
    EXPECT_EQ((std::vector<std::string>{in.time, in.power, in.start, in.step, in.stop}),
              (std::vector<std::string>{"10", "-5", "2", "0.5", "10"}));
    EXPECT_EQ(h.send("SWE:STAT?"), "1");
    EXPECT_EQ(h.errors(), std::vector<int>{});
}

TEST(Sweep, ItsFieldsAreLockedWhileItRuns) {
    SessionHarness h;
    h.send("INIT;:FREQ:STAR 5MHZ");
    EXPECT_EQ(h.errors(), std::vector<int>{-221});
    // ABOR frees the fields, so the same FREQ:STAR is accepted in this message. The start value 5
    // in the next sweep shows that it was taken over, and that SWE:STAT ON starts a sweep as INIT
    // does.
    h.send("ABOR;:FREQ:STAR 5MHZ;:SWE:STAT ON");
    EXPECT_EQ(h.errors(), std::vector<int>{});
    EXPECT_EQ(h.instrument.sweepStarts.back().start, "5");
    h.send("SWE:STAT OFF");
    EXPECT_FALSE(h.instrument.running);
}

TEST(Sweep, AManualSetStopsItAndFrontPanelControlRefusesIt) {
    SessionHarness h;
    h.send("INIT");
    // No error is expected from setting the frequency during a sweep: the Manual page Set ends the
    // sweep instead of being locked out like the sweep's own fields.
    h.send("FREQ 5MHZ");
    EXPECT_FALSE(h.instrument.running);
    // A sweep needs software control. After SYST:LOC the start is refused with -221, and SYST:REM
    // makes it possible again.
    h.send("SYST:LOC;:INIT");
    EXPECT_EQ(h.errors(), std::vector<int>{-221});
    h.send("SYST:REM;:INIT");
    EXPECT_EQ(h.errors(), std::vector<int>{});
    EXPECT_TRUE(h.instrument.running);
    // The PLL page's Set leaves a sweep running.
    h.send("PLL:MULT 4");
    EXPECT_TRUE(h.instrument.running);
}

TEST(Sweep, AFrontEndThatCannotStartOneSaysSo) {
    SessionHarness h;
    // The fake refuses the start itself, with settings that would allow one. The client must get
    // -221 and not a silent failure.
    h.instrument.refuseSweep = true;
    h.send("INIT");
    EXPECT_EQ(h.errors(), std::vector<int>{-221});
}

} // namespace

namespace {

// Under a locale with a decimal comma the pages read their texts with it, while clients
// write and read '.'.
class CommaLocaleCommands : public CommaLocale {};

TEST_F(CommaLocaleCommands, NumbersKeepTheirPointOnTheSocket) {
    SessionHarness h;
    // The values have fractions on purpose: a '.' handed to a page that expects ',' would be
    // misread or refused. -2.5 dBm must come out as 562 microwatts.
    h.send("FREQ 12.5MHZ;POW -2.5;:PRES1 12.5MHZ,-2.5;:SWE:STEP 0.5MHZ;DWEL 0.25");
    EXPECT_EQ(h.errors(), std::vector<int>{});
    EXPECT_EQ(hex(h.instrument.reports()), manual(12'500'000'000, 10'000) +
                                               manual(12'500'000'000, 562) +
                                               presets({{12'500'000'000, 562},
                                                        {20 * MHz, 10'000},
                                                        {30 * MHz, 10'000},
                                                        {40 * MHz, 10'000}}));
    // Three reports for the frequency, three for the power and four for the presets; the sweep
    // settings send none.
    EXPECT_EQ(h.instrument.reports().size(), 10U);
    // POW? answers the generator's report, which the fake does not change after a set, so it stays
    // at 10.00. The other answers are held inputs and must be written with a point.
    EXPECT_EQ(h.send("PRES1?;:SWE:STEP?;DWEL?;:POW?"), "12500000,-2.5;500000;0.25;10.00");
    h.send("FREQ 300.5MHZ");
    // Error texts go to the client too, so the refused value is also written with a point.
    EXPECT_EQ(h.nextError(), "-222,\"Data out of range;frequency 300.5 MHz not in 1 to 200 MHz\"");
}

} // namespace
