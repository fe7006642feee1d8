// SPDX-License-Identifier: MIT
// What INITiate sweeps: the sweep kinds, their settings and queries, the plan each sequence of
// commands hands the instrument, and *OPC? waiting for a sweep with a number of runs. The
// fake's generator last reported 100 MHz at 10 dBm.

#include "session_harness.h"
#include "support/case_names.h"
#include "support/comma_locale.h"
#include "support/control_cases.h"

#include "protocol/report_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

using namespace control_cases;
using scpi_test::SessionHarness;

namespace {

// One planned point: mHz, µW, dwell in ms.
using Point = std::tuple<std::int64_t, std::int32_t, int>;

// Flattens a plan's cycle into tuples, which gtest can compare and print as a whole, so a wrong
// point shows up beside its neighbours. The output report that each point also carries is left out
// here; SweepPlans checks it separately.
std::vector<Point> pointsOf(const dds::control::SweepPlan &plan) {
    std::vector<Point> points;
    for (const dds::control::PlannedPoint &p : plan.cycle)
        points.emplace_back(p.millihertz, p.microwatts, p.dwellMs);
    return points;
}

// Tells apart the two ways INIT reaches the fake: PageSweep is one entry in sweepStarts and no
// plan, Plan is one entry in plans and no sweepStarts. Nothing leaves both empty.
enum class Started { Nothing, PageSweep, Plan };

// One message and what it must leave behind. The defaults keep rows short, so a field is written
// out only when it or a later one differs. A runs of 0 means the plan repeats until it is stopped.
// endsOnFirst is expected in the two triangle plans, whose cycles leave out the return to the
// first point: 1, 2, 3, 2 MHz.
struct PlanCase {
    const char *message;
    Started started;
    std::vector<Point> cycle = {};
    int runs = 0;
    bool endsOnFirst = false;
    std::vector<int> errors = {};
    std::size_t submissions = 0; // Manual Sets of the message
};

// Lets gtest show a failing case by its message instead of a dump of the struct's bytes.
std::ostream &operator<<(std::ostream &out, const PlanCase &c) {
    return out << c.message;
}

// Frequencies here are in millihertz: MHz is 1'000'000'000, so this is 1'000'000 and 1750 * kHz is
// 1.75 MHz.
constexpr std::int64_t kHz = MHz / 1000;

// The table is a function-local static, built on the first call. The suite is instantiated while
// globals are still being initialized, and this way the rows are ready whenever that happens.
// Later calls return the same vector.
const std::vector<PlanCase> &planCases() {
    // Unless a row sets them, points take the reported 10'000 µW and a dwell of 1000 ms. By step,
    // a frequency sweep leaves out its stop: 1 to 2 MHz by 250 kHz ends at 1.75 MHz, and DIR DOWN
    // starts there. A power sweep includes a stop it lands on: -10 to 0 dBm by 5 gives 100, 316
    // and 1000 µW. A stop between steps is not added: 0 to 0.5 dBm by the default 1 dB is the
    // single point 1000 µW.
    static const std::vector<PlanCase> cases = {
        // Nothing asked beyond the page's sweep: the page's Start, as before.
        {"INIT", Started::PageSweep},
        {"FREQ:MODE SWE;:POW:MODE FIX;:SWE:SPAC LIN;SHAP SAWT;DIR UP;:INIT:CONT ON;:INIT",
         Started::PageSweep},
        // CW and a fixed power: nothing to sweep, nothing sent, no error.
        {"FREQ:MODE CW;:INIT", Started::Nothing},
        {"FREQ:MODE FIX;:SWE:STAT ON", Started::Nothing},

        // By points: both ends included, computed frequencies rounded to the millihertz.
        {"SWE:POIN 3;SPAC LOG;:FREQ:STAR 1MHZ;STOP 100MHZ;:SWE:DWEL 10MS;POW -10;:INIT",
         Started::Plan,
         {{1 * MHz, 100, 10}, {10 * MHz, 100, 10}, {100 * MHz, 100, 10}}},
        {"SWE:POIN 4;:FREQ:STAR 1MHZ;STOP 2MHZ;:INIT",
         Started::Plan,
         {{1 * MHz, 10'000, 1000},
          {1'333'333'333, 10'000, 1000},
          {1'666'666'667, 10'000, 1000},
          {2 * MHz, 10'000, 1000}}},
        {"SWE:POIN 3;DIR DOWN;:FREQ:STAR 10MHZ;STOP 20MHZ;:SWE:STAT ON",
         Started::Plan,
         {{20 * MHz, 10'000, 1000}, {15 * MHz, 10'000, 1000}, {10 * MHz, 10'000, 1000}}},
        // SWE:STEP after SWE:POIN: by step again.
        {"SWE:POIN 3;STEP 1MHZ;:INIT", Started::PageSweep},
        // INFinity takes a count back: INIT:CONT says again how often.
        {"SWE:COUN 3;COUN INF;:INIT", Started::PageSweep},

        // The page's stepped sweep (stop not reached) as a plan: triangle, down, counted.
        {"FREQ:STAR 1MHZ;STOP 4MHZ;:SWE:DWEL 10MS;SHAP TRI;:INIT",
         Started::Plan,
         {{1 * MHz, 10'000, 10},
          {2 * MHz, 10'000, 10},
          {3 * MHz, 10'000, 10},
          {2 * MHz, 10'000, 10}},
         0,
         true},
        {"FREQ:STAR 1MHZ;STOP 2MHZ;:SWE:STEP 250KHZ;POW 0;DIR DOWN;:INIT",
         Started::Plan,
         {{1750 * kHz, 1000, 1000},
          {1500 * kHz, 1000, 1000},
          {1250 * kHz, 1000, 1000},
          {1 * MHz, 1000, 1000}}},
        {"FREQ:STAR 1MHZ;STOP 3MHZ;:INIT:CONT OFF;:INIT",
         Started::Plan,
         {{1 * MHz, 10'000, 1000}, {2 * MHz, 10'000, 1000}},
         1},
        // A count wins over INIT:CONT, ON or OFF.
        {"FREQ:STAR 1MHZ;STOP 3MHZ;:SWE:COUN 3;:INIT",
         Started::Plan,
         {{1 * MHz, 10'000, 1000}, {2 * MHz, 10'000, 1000}},
         3},
        {"FREQ:STAR 1MHZ;STOP 3MHZ;:INIT:CONT OFF;:SWE:COUN 2;:INIT",
         Started::Plan,
         {{1 * MHz, 10'000, 1000}, {2 * MHz, 10'000, 1000}},
         2},

        // Power sweeps at the CW frequency: the reported one, or the one FREQ sent (4.1 MHz
        // read as the Manual page reads it).
        {"POW:MODE SWE;STAR -10;STOP 0;:SWE:DWEL 20MS;POW:STEP 5;:INIT",
         Started::Plan,
         {{100 * MHz, 100, 20}, {100 * MHz, 316, 20}, {100 * MHz, 1000, 20}}},
        {"POW:MODE SWE;STAR 0;STOP -10;:SWE:POW:STEP 5DB;:INIT",
         Started::Plan,
         {{100 * MHz, 1000, 1000}, {100 * MHz, 316, 1000}, {100 * MHz, 100, 1000}}},
        {"FREQ 4.1MHZ;:POW:MODE SWE;STAR 0;STOP 5;:SWE:POW:STEP 5;:INIT",
         Started::Plan,
         {{4'099'999'999, 1000, 1000}, {4'099'999'999, 3162, 1000}},
         0,
         false,
         {},
         1},
        {"FREQ:MODE CW;:POW:MODE SWE;STAR 0;STOP 0.5;:INIT:CONT OFF;:INIT",
         Started::Plan,
         {{100 * MHz, 1000, 1000}},
         1},

        // Lists: one dwell for every point, one per point, or none (SWE:DWEL).
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ,2.5MHZ,200000000;POW 0,-10,10;DWEL 10MS;:INIT",
         Started::Plan,
         {{1 * MHz, 1000, 10}, {2'500'000'000, 100, 10}, {200 * MHz, 10'000, 10}}},
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ,2MHZ;POW 0,-10;DWEL 10MS;:INIT:CONT OFF;:INIT",
         Started::Plan,
         {{1 * MHz, 1000, 10}, {2 * MHz, 100, 10}},
         1},
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ,2MHZ;POW 0,0;DWEL 10MS,0.02;:INIT",
         Started::Plan,
         {{1 * MHz, 1000, 10}, {2 * MHz, 1000, 20}}},
        {"FREQ:MODE LIST;:SWE:DWEL 50MS;:LIST:FREQ 1234567.8916;POW -25;:INIT",
         Started::Plan,
         {{1'234'567'892, 3, 50}}},
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ,2MHZ,3MHZ;POW 0,0,0;:SWE:SHAP TRI;DIR DOWN;COUN 2;:INIT",
         Started::Plan,
         {{3 * MHz, 1000, 1000},
          {2 * MHz, 1000, 1000},
          {1 * MHz, 1000, 1000},
          {2 * MHz, 1000, 1000}},
         2,
         true},

        // Refused at INIT: a point out of range (-222), settings that make no sweep (-221).
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ,2MHZ,250MHZ;POW 0,0,0;:INIT",
         Started::Nothing,
         {},
         0,
         false,
         {-222}},
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ,2MHZ;POW 0,11;:INIT",
         Started::Nothing,
         {},
         0,
         false,
         {-222}},
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ;POW 0;DWEL 5MS;:INIT",
         Started::Nothing,
         {},
         0,
         false,
         {-222}},
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ,2MHZ;POW 0,0;DWEL 10MS,61;:INIT",
         Started::Nothing,
         {},
         0,
         false,
         {-222}},
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ,2MHZ;POW 0,0,0;:INIT",
         Started::Nothing,
         {},
         0,
         false,
         {-221}},
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ,2MHZ;POW 0;:INIT", Started::Nothing, {}, 0, false, {-221}},
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ,2MHZ;POW 0,0;DWEL 1,1,1;:INIT",
         Started::Nothing,
         {},
         0,
         false,
         {-221}},
        {"FREQ:MODE LIST;:INIT", Started::Nothing, {}, 0, false, {-221}},
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ;POW 0;:POW:MODE SWE;:INIT",
         Started::Nothing,
         {},
         0,
         false,
         {-221}},
        {"SWE:SPAC LOG;:INIT", Started::Nothing, {}, 0, false, {-221}},
        {"FREQ:STAR 1MHZ;STOP 200MHZ;:SWE:STEP 10KHZ;SHAP TRI;:INIT",
         Started::Nothing,
         {},
         0,
         false,
         {-221}},
        // The front-panel rule stays: after a Manual Set in front-panel control, no INIT.
        {"SYST:LOC;:INIT:CONT OFF;:INIT", Started::Nothing, {}, 0, false, {-221}, 1},
        {"SYST:LOC;:FREQ:MODE CW;:INIT", Started::Nothing, {}, 0, false, {-221}, 1},
    };
    return cases;
}

class SweepPlans : public testing::TestWithParam<PlanCase> {};

// Runs one message on a fresh instrument, so no setting leaks from row to row. Reading the errors
// sends further SYST:ERR? messages, which start no sweep and submit nothing, so the counts checked
// afterwards still belong to the row's own message.
TEST_P(SweepPlans, StartWhatTheSettingsAskFor) {
    const PlanCase &c = GetParam();
    SessionHarness h;
    EXPECT_EQ(h.send(c.message), "");
    EXPECT_EQ(h.errors(), c.errors);
    EXPECT_EQ(h.instrument.sweepStarts.size(), c.started == Started::PageSweep ? 1U : 0U);
    EXPECT_EQ(h.instrument.submissions.size(), c.submissions);
    // Rows that expect no plan stop here, since the checks below index the first plan. The fake
    // must then be running just when the page's sweep was started, so a refused INIT may not leave
    // a sweep behind.
    if (c.started != Started::Plan || !c.errors.empty()) {
        EXPECT_TRUE(h.instrument.plans.empty());
        EXPECT_EQ(h.instrument.running, c.started == Started::PageSweep);
        return;
    }
    // An ASSERT rather than an EXPECT: without a plan, taking plans[0] on the next line would be
    // undefined behaviour.
    ASSERT_EQ(h.instrument.plans.size(), 1U);
    const dds::control::SweepPlan &plan = h.instrument.plans[0];
    EXPECT_EQ(pointsOf(plan), c.cycle);
    EXPECT_EQ(plan.runs, c.runs);
    EXPECT_EQ(plan.endsOnFirst, c.endsOnFirst);
    // Each point is the Manual page's output setting.
    for (const dds::control::PlannedPoint &p : plan.cycle)
        EXPECT_EQ(hex(p.report), hex(output(p.millihertz, p.microwatts)));
    EXPECT_EQ(h.send("SWE:STAT?"), "1");
}

// Both calls of planCases() give the same vector, so the parameters and the test names made from
// the messages stay in step.
INSTANTIATE_TEST_SUITE_P(Sequences, SweepPlans, testing::ValuesIn(planCases()),
                         dds::test::caseNames(planCases(), &PlanCase::message));

// The response holds the answers of one message joined by semicolons, so an empty list shows as
// nothing between two of them. The errors are the numbers left in the queue afterwards, oldest
// first.
struct SettingCase {
    const char *message;
    std::string response;
    std::vector<int> errors = {};
};

std::ostream &operator<<(std::ostream &out, const SettingCase &c) {
    return out << c.message;
}

// Whether a refused row still answers depends on the kind of error. An execution error such as
// -222 or -224 lets the message go on: SWE:POIN 5;POIN 1;POIN? answers 5, the value kept. A
// command error, -1xx, drops the rest: after LIST:FREQ 1MHZ,ON the query LIST:POIN? is not
// answered, so its response is empty.
const std::vector<SettingCase> &settingCases() {
    static const std::vector<SettingCase> cases = {
        // Defaults: today's INIT.
        {"FREQ:MODE?;:POW:MODE?;:SWE:POIN?;SPAC?;SHAP?;DIR?;COUN?;:INIT:CONT?",
         "SWE;FIX;0;LIN;SAWT;UP;1;1"},
        {"POW:STAR?;STOP?;:SWE:POW:STEP?;:LIST:POIN?;FREQ?;POW?;DWEL?", "-25;10;1;0;;;"},
        // Set, read back in short form.
        {"FREQ:MODE LIST;MODE?;:POW:MODE SWE;MODE?;:SWE:POIN 5;SPAC LOG;SHAP TRI;DIR DOWN;COUN 3;"
         "POIN?;SPAC?;SHAP?;DIR?;COUN?;:INIT:CONT OFF;CONT?",
         "LIST;SWE;5;LOG;TRI;DOWN;3;0"},
        {"SOUR:FREQ:MODE FIXED;MODE?;MODE CW;MODE?;MODE SWEEP;MODE?", "CW;CW;SWE"},
        {"SWE:SPAC LOGARITHMIC;SPAC?;SHAP SAWTOOTH;SHAP?;:INIT:CONT 0;CONT?;CONT ON;CONT?",
         "LOG;SAWT;0;1"},
        {"POW:STAR -12.5;STOP 5DBM;:SWE:POW:STEP 0.5DB;:POW:STAR?;STOP?;:SWE:POW:STEP?",
         "-12.5;5;0.5"},
        {"LIST:FREQ 1.5MHZ,2000KHZ,3000000;POW 0,-2.5,10;DWEL 10MS,0.5,1;FREQ?;POW?;DWEL?;POIN?",
         "1500000,2000000,3000000;0,-2.5,10;0.01,0.5,1;3"},
        // The last given of SWE:STEP and SWE:POIN says how the sweep steps.
        {"SWE:POIN 5;STEP 2MHZ;POIN?", "0"},
        // *RST forgets them all.
        {"SWE:POIN 5;SHAP TRI;:FREQ:MODE LIST;:LIST:FREQ 1MHZ;:INIT:CONT OFF;:SWE:COUN 4;*RST;"
         ":SWE:POIN?;SHAP?;COUN?;:FREQ:MODE?;:LIST:POIN?;:INIT:CONT?",
         "0;SAWT;1;SWE;0;1"},

        // Refused: the setting keeps its value.
        {"SWE:POIN 5;POIN 1;POIN?", "5", {-222}},
        {"SWE:POIN 10001;POIN?", "0", {-222}},
        {"SWE:POIN 2.5", "", {-224}},
        {"SWE:POIN 3HZ", "", {-138}},
        {"SWE:POIN", "", {-109}},
        {"SWE:SPAC CIRCULAR;SPAC?", "LIN", {-224}},
        {"SWE:SHAP 1", "", {-104}},
        {"SWE:DIR SIDEWAYS", "", {-224}},
        {"FREQ:MODE 1", "", {-104}},
        {"FREQ:MODE SWE,LIST", "", {-108}},
        {"POW:MODE LIST", "", {-224}},
        {"POW:STAR -30;STAR?", "-25", {-222}},
        {"POW:STOP 11", "", {-222}},
        {"POW:STOP 5W", "", {-131}},
        {"SWE:POW:STEP 0", "", {-222}},
        {"SWE:POW:STEP 40", "", {-222}},
        {"SWE:POW:STEP 1DBM", "", {-131}},
        {"SWE:COUN 0", "", {-222}},
        {"SWE:COUN 1000001", "", {-222}},
        {"INIT:CONT MAYBE", "", {-224}},
        {"LIST:FREQ", "", {-109}},
        {"LIST:FREQ 1MHZ,ON;:LIST:POIN?", "", {-104}},
        {"LIST:FREQ 1MHZ;FREQ 2MHZ,1GHZ", "", {-131}},
        {"LIST:DWEL 1;DWEL 10.5MS,1;DWEL?", "1", {-224}},
        {"LIST:POW 0,'x'", "", {-104}},
        {"LIST:DWEL 10.5MS", "", {-224}},
        {"LIST:DWEL 10MHZ", "", {-131}},
        {"LIST:POIN 3", "", {-113}},
        {"LIST:POIN? 1", "", {-108}},
    };
    return cases;
}

class SweepSettings : public testing::TestWithParam<SettingCase> {};

// Settings alone must not reach the generator: whatever the message sets or has refused, there is
// no submission and no plan until an INIT.
TEST_P(SweepSettings, AnswerAndRefuse) {
    const SettingCase &c = GetParam();
    SessionHarness h;
    EXPECT_EQ(h.send(c.message), c.response);
    EXPECT_EQ(h.errors(), c.errors);
    EXPECT_TRUE(h.instrument.submissions.empty());
    EXPECT_TRUE(h.instrument.plans.empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, SweepSettings, testing::ValuesIn(settingCases()),
                         dds::test::caseNames(settingCases(), &SettingCase::message));

// Pins the full error texts, which the tables above check only by number.
TEST(SweepKinds, RefusalsSayWhichPointAndWhy) {
    SessionHarness h;
    // One message can collect four refusals because an execution error does not end it, and each
    // INIT sees the settings left by the ones before. The second has three frequencies against two
    // powers; the third has two of each, but a dwell of 5 ms. The last goes from 1 to 200 MHz by
    // 10 kHz, 19900 steps and so over the limit of 10000 points. Had an INIT started a sweep, the
    // settings after it would be refused as locked.
    h.send("FREQ:MODE LIST;:LIST:FREQ 1MHZ,2MHZ,250MHZ;POW 0,0,0;:INIT;"
           ":LIST:POW 0,0;:INIT;"
           ":LIST:FREQ 1MHZ,2MHZ;DWEL 10MS,5MS;:INIT;"
           ":FREQ:MODE SWE;:FREQ:STAR 1MHZ;STOP 200MHZ;:SWE:STEP 10KHZ;SHAP TRI;:INIT");
    const std::vector<std::string> expected = {
        "-222,\"Data out of range;point 3: frequency 250 MHz not in 1 to 200 MHz\"",
        "-221,\"Settings conflict;LIST:FREQ has 3 points, LIST:POW 2\"",
        "-222,\"Data out of range;point 2: dwell 5 ms not in 10 to 60000 ms\"",
        "-221,\"Settings conflict;more than 10000 points from start to stop\"",
    };
    for (const std::string &error : expected)
        EXPECT_EQ(h.nextError(), error);
    // The queue must now be empty, which shows that the four INITs left one error each and the
    // settings between them none.
    EXPECT_EQ(h.nextError(), "0,\"No error\"");
    // These values are refused when they are set, without an INIT. The text quotes the value in
    // the setting's unit, even where the message gave none.
    h.send("SWE:POIN 1;:POW:STAR 12;:SWE:POW:STEP 0");
    EXPECT_EQ(h.nextError(), "-222,\"Data out of range;points 1 not in 2 to 10000\"");
    EXPECT_EQ(h.nextError(), "-222,\"Data out of range;power start 12 dBm not in -25 to 10 dBm\"");
    EXPECT_EQ(h.nextError(), "-222,\"Data out of range;power step 0 dB not in 0.01 to 35 dB\"");
    EXPECT_TRUE(h.instrument.plans.empty());
    EXPECT_TRUE(h.instrument.sweepStarts.empty());
}

// A value no frequency or power could be is refused at INIT like any other, not wrapped.
TEST(SweepKinds, HugeListValuesAreRefusedAsGiven) {
    SessionHarness h;
    // 1E20 Hz is 1E23 mHz, far past the 9.2E18 or so that a 64-bit integer holds, so the text must
    // still quote the value as given, 1E14 MHz. LIST:FREQ and LIST:POW take such numbers without
    // an error; the range check comes at INIT.
    h.send("FREQ:MODE LIST;:LIST:FREQ 1E20;POW 0;:INIT;:LIST:FREQ 1MHZ;POW 1E300;:INIT");
    EXPECT_EQ(h.nextError(), "-222,\"Data out of range;point 1: frequency 100000000000000 MHz not "
                             "in 1 to 200 MHz\"");
    // std::stoi stops at the comma after the number, so only the code is checked and not how 1E300
    // is written out.
    EXPECT_EQ(std::stoi(h.nextError()), -222);
    EXPECT_EQ(h.nextError(), "0,\"No error\"");
    EXPECT_TRUE(h.instrument.plans.empty());
}

// Tries each setting twice, during a sweep and after ABOR, and compares the answers to all the
// setting queries before and after. A refused setting must change none of them.
TEST(SweepKinds, SettingsAreLockedWhileASweepRuns) {
    // Each value must differ from the default, such as POW:STAR 0 against -25 or SWE:COUN 2
    // against 1. Otherwise the last check, that the answers changed once the sweep had stopped,
    // would fail. A setting added here also needs its query in the string below.
    const char *const settings[] = {
        "FREQ:MODE LIST", "SWE:POIN 5",  "SWE:SPAC LOG",  "SWE:SHAP TRI",   "SWE:DIR DOWN",
        "POW:MODE SWE",   "POW:STAR 0",  "POW:STOP 0",    "SWE:POW:STEP 2", "LIST:FREQ 1MHZ",
        "LIST:POW 0",     "LIST:DWEL 1", "INIT:CONT OFF", "SWE:COUN 2",
    };
    // A header without a leading colon continues the path of the one before it, so POW:STEP? after
    // the SWE queries is SWE:POW:STEP?, and POW? after LIST:FREQ? is LIST:POW?. Reordering the
    // queries can change what they ask.
    const std::string everything = "FREQ:MODE?;:POW:MODE?;STAR?;STOP?;:SWE:POIN?;SPAC?;SHAP?;DIR?;"
                                   "COUN?;POW:STEP?;:LIST:FREQ?;POW?;DWEL?;:INIT:CONT?";
    for (const char *setting : settings) {
        SCOPED_TRACE(setting);
        // A new harness for each setting, since the one taken after ABOR would otherwise still be
        // in force for the next round.
        SessionHarness h;
        const std::string before = h.send(everything);
        h.send("INIT");
        h.send(setting);
        EXPECT_EQ(h.errors(), std::vector<int>{-221});
        EXPECT_EQ(h.send(everything), before);
        // Stopped, the setting is taken.
        h.send(std::string("ABOR;:") + setting);
        EXPECT_EQ(h.errors(), std::vector<int>{});
        EXPECT_NE(h.send(everything), before);
    }
}

// ABOR ends the sweep but keeps the settings, so the second INIT makes a triangle plan again. *RST
// also puts the shape back to SAWT, so the third INIT goes the page's way. That gives two plans
// and one page start.
TEST(SweepKinds, AbortAndResetStopAPlannedSweep) {
    SessionHarness h;
    h.send("SWE:SHAP TRI;:INIT");
    ASSERT_TRUE(h.instrument.running);
    h.send("ABOR");
    EXPECT_FALSE(h.instrument.running);
    EXPECT_EQ(h.send("SWE:STAT?"), "0");
    h.send("INIT;*RST");
    EXPECT_FALSE(h.instrument.running);
    // After *RST, INIT is the page's sweep again.
    h.send("INIT");
    EXPECT_EQ(h.instrument.plans.size(), 2U);
    EXPECT_EQ(h.instrument.sweepStarts.size(), 1U);
    EXPECT_EQ(h.errors(), std::vector<int>{});
}

// INIT:CONT OFF asks for a single run, which makes INIT hand over a plan instead of starting the
// page's sweep. The instrument's refusal must come back as an error and not pass in silence.
TEST(SweepKinds, AFrontEndThatCannotStartAPlanSaysSo) {
    SessionHarness h;
    h.instrument.refuseSweep = true;
    h.send("INIT:CONT OFF;:INIT");
    EXPECT_EQ(h.nextError(), "-221,\"Settings conflict;the sweep cannot start now\"");
}

// A power sweep at the reported frequency reads the status as FREQ? does.
TEST(SweepKinds, APowerSweepAtTheReportedFrequencyNeedsTheReport) {
    SessionHarness h;
    h.instrument.held.reset();
    h.send("POW:MODE SWE;:INIT");
    EXPECT_EQ(h.errors(), std::vector<int>{-241});
    h.instrument.held = dds::scpi::GeneratorIdentity{"SN-42"};
    // Kept so that the same report can arrive later; its 100 MHz is the frequency the plan must
    // then have.
    const auto report = h.instrument.status;
    h.instrument.status.reset();
    h.send("INIT");
    EXPECT_EQ(h.errors(), std::vector<int>{-230});
    EXPECT_TRUE(h.instrument.plans.empty());
    // Just after the take it waits for the first report.
    h.instrument.pending = true;
    // SYST:ERR? stands in the same message, so it waits behind INIT. Its answer at the end shows
    // that the held INIT succeeded and left no error.
    h.send("INIT;:SYST:ERR?");
    EXPECT_TRUE(h.session.busy());
    h.instrument.status = report;
    h.instrument.settleStatus();
    ASSERT_EQ(h.instrument.plans.size(), 1U);
    EXPECT_EQ(std::get<0>(pointsOf(h.instrument.plans[0]).front()), 100 * MHz);
    EXPECT_EQ(h.output.back(), "0,\"No error\"\n");
}

// *OPC?, *OPC and *WAI wait for a sweep with a number of runs to end; a message that sent
// only waits for its reports to be written, as before.
TEST(SweepOperations, OpcWaitsForTheLastRun) {
    struct Case {
        const char *name;
        const char *message;
        std::string answer;
    };
    const Case cases[] = {
        {"query", "INIT:CONT OFF;:INIT;*OPC?", "1"},
        {"wait", "SWE:COUN 2;:INIT;*WAI;:SWE:STAT?", "0"},
        {"event bit", "INIT:CONT OFF;:INIT;*OPC;*ESR?", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        EXPECT_EQ(h.send(c.message), "");
        EXPECT_TRUE(h.session.busy());
        // Goes through receive() because the harness's send() would clear the collected output.
        // The identity must come after the held message's own answer, so messages keep their
        // order.
        h.session.receive("*IDN?"); // waits its turn
        EXPECT_TRUE(h.output.empty());
        h.instrument.finishSweep();
        EXPECT_EQ(h.output, (std::vector<std::string>{c.answer + "\n",
                                                      "dds-panel,DDS generator,SN-42,1.0.0\n"}));
        EXPECT_FALSE(h.session.busy());
    }
}

// The wait has two conditions, the sweep's end and the writing of its reports. Writing the first
// reports does not end it while the run goes on, and the end of the run does not while reports are
// still unwritten. Only the second writeAll() lets the answer out.
TEST(SweepOperations, OpcWaitsForTheReportsAfterTheLastRun) {
    SessionHarness h;
    h.instrument.writesAtOnce = false;
    h.send("INIT:CONT OFF;:INIT;*OPC?");
    h.instrument.writeAll();
    EXPECT_TRUE(h.output.empty());
    h.instrument.finishSweep();
    EXPECT_TRUE(h.output.empty());
    h.instrument.writeAll();
    EXPECT_EQ(h.output, std::vector<std::string>{"1\n"});
}

// With five runs asked for and none finished, the wait must still end when something else stops
// the sweep. Otherwise the client would hang on runs that never come. Both stops are made on the
// instrument directly, not through the session.
TEST(SweepOperations, AStopEndsTheWait) {
    for (const bool byTheWindow : {true, false}) {
        SCOPED_TRACE(byTheWindow ? "the window's Stop" : "a Manual Set");
        SessionHarness h;
        h.send("SWE:COUN 5;:INIT;*OPC?");
        ASSERT_TRUE(h.session.busy());
        dds::control::PageResult manual;
        manual.page = dds::scpi::Page::Manual;
        if (byTheWindow)
            h.instrument.stopSweep();
        else
            h.instrument.submit(manual);
        EXPECT_EQ(h.output, std::vector<std::string>{"1\n"});
    }
}

// INIT:CONT is ON by default and no count is given, so these sweeps have no last run to wait for,
// and *OPC? must answer at once. The three messages cover the page's own sweep and two kinds of
// plan.
TEST(SweepOperations, ASweepUntilStoppedHoldsNothing) {
    for (const char *start : {"INIT", "SWE:SHAP TRI;:INIT", "SWE:POIN 3;:INIT"}) {
        SCOPED_TRACE(start);
        SessionHarness h;
        EXPECT_EQ(h.send(std::string(start) + ";*OPC?"), "1");
        EXPECT_TRUE(h.instrument.running);
    }
}

// The hold after a message that sent is for its reports, not for the sweep it started.
TEST(SweepOperations, AMessageThatStartedASweepHoldsOnlyForItsStartPoint) {
    SessionHarness h;
    h.instrument.writesAtOnce = false;
    h.send("INIT:CONT OFF;:INIT");
    EXPECT_TRUE(h.session.busy());
    h.instrument.writeAll();
    EXPECT_FALSE(h.session.busy());
    EXPECT_TRUE(h.instrument.running);
    EXPECT_EQ(h.send("SWE:STAT?"), "1");
}

class CommaLocaleSweeps : public CommaLocale {};

// In a list the comma separates values, so a number written with a decimal comma would read as
// two: 1,5 is a 1 and a 5. The test takes fractions both ways, parsed into the plan and written in
// the answers.
TEST_F(CommaLocaleSweeps, ListsAndLevelsKeepTheirPointOnTheSocket) {
    SessionHarness h;
    h.send("FREQ:MODE LIST;:LIST:FREQ 1.5MHZ,2.25MHZ;POW -2.5,0;DWEL 0.25;:INIT");
    EXPECT_EQ(h.errors(), std::vector<int>{});
    ASSERT_EQ(h.instrument.plans.size(), 1U);
    // -2.5 dBm is 0.562 mW, so 562 µW, and the one dwell of 0.25 s applies to both points as 250
    // ms.
    EXPECT_EQ(pointsOf(h.instrument.plans[0]),
              (std::vector<Point>{{1'500'000'000, 562, 250}, {2'250'000'000, 1000, 250}}));
    // ABOR comes first because POW:STAR is refused while a sweep runs.
    h.send("ABOR;:POW:STAR -12.5");
    EXPECT_EQ(h.send("LIST:FREQ?;POW?;DWEL?;:POW:STAR?"), "1500000,2250000;-2.5,0;0.25;-12.5");
}

} // namespace
