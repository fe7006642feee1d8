// SPDX-License-Identifier: MIT
// Setups by name and number (*SAV, *RCL, MMEM:STOR:STAT, MMEM:LOAD:STAT) on a fake
// instrument: which names reach the instrument, and what a recall sends and keeps.

#include "session_harness.h"

#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "scpi/saved_state.h"
#include "setup/setup_writer.h"
#include "support/control_cases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using scpi_test::SessionHarness;

namespace {

using dds::scpi::isStateName;
using Page = dds::scpi::Page;

// The name is a std::string and not a const char *, so that the case with a NUL inside keeps its
// whole length of 3 and does not end at "a".
struct NameCase {
    std::string name;
    bool accepted;
};

TEST(StateName, OnlyPlainFileNamesInsideTheFolder) {
    // The cases meet each limit from both sides: 64 characters pass and 65 do not. A dot may stand
    // inside or at the end, but ".hidden", with the dot first, and "a..b", with two together, are
    // refused.
    const std::vector<NameCase> cases = {
        {"state0", true},
        {"bench-A_2.v1", true},
        {"x", true},
        {"a.", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"", false},
        {"../x", false},
        {"..", false},
        {"a..b", false},
        {"/etc/passwd", false},
        {"a/b", false},
        {"a\\b", false},
        {".hidden", false},
        {".", false},
        {"a b", false},
        {"a:b", false},
        {"~", false},
        {"caf\xC3\xA9", false},
        {std::string("a\0b", 3), false},
        {"a\nb", false},
        {"*", false},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(isStateName(c.name), c.accepted) << '"' << c.name << '"';
}

struct StoreCase {
    // One message goes to a fresh session; stored and errors are all it may leave behind. An empty
    // stored list says that no store request got through.
    const char *message;
    std::vector<std::string> stored; // the names the instrument was asked to store
    std::vector<int> errors;
};

// A bad name or number never reaches the instrument, and a bad string ends the message.
TEST(StateCommands, NamesAndNumbersReachTheInstrumentOnlyWhenGood) {
    // *SAV takes 0 to 9 and makes the name by putting "state" before the number, so "*SAV 9"
    // stores "state9" and "*SAV 10" is out of range. In the case with "../x" before "*SAV 1", the
    // one error and the empty list show that the second command was not run.
    const std::vector<StoreCase> cases = {
        {"*SAV 0", {"state0"}, {}},
        {"*SAV 9", {"state9"}, {}},
        {"*SAV 10", {}, {-222}},
        {"*SAV -1", {}, {-222}},
        {"*SAV", {}, {-109}},
        {"*SAV 1,2", {}, {-108}},
        {"*SAV \"3\"", {}, {-104}},
        {"*SAV 3MHZ", {}, {-138}},
        {"MMEM:STOR:STAT \"bench-1.a\"", {"bench-1.a"}, {}},
        {"mmemory:store:state 'Bench_2'", {"Bench_2"}, {}},
        {"MMEM:STOR:STAT \"../x\"", {}, {-151}},
        {"MMEM:STOR:STAT \"/etc/passwd\"", {}, {-151}},
        {"MMEM:STOR:STAT \"a/b\"", {}, {-151}},
        {"MMEM:STOR:STAT \"\"", {}, {-151}},
        {"MMEM:STOR:STAT \".hidden\"", {}, {-151}},
        {"MMEM:STOR:STAT bench", {}, {-104}},
        {"MMEM:STOR:STAT 3", {}, {-104}},
        {"MMEM:STOR:STAT", {}, {-109}},
        {"MMEM:STOR:STAT \"a\",\"b\"", {}, {-108}},
        {"MMEM:STOR:STAT \"../x\";*SAV 1", {}, {-151}},
        {"MMEM:STOR:STAT?", {}, {-113}},
    };
    for (const StoreCase &c : cases) {
        // A new harness for each case, or the names and errors of one would be counted in the
        // next.
        SessionHarness h;
        h.send(c.message);
        std::vector<std::string> stored;
        for (const auto &[name, pages] : h.instrument.stored)
            stored.push_back(name);
        EXPECT_EQ(stored, c.stored) << c.message;
        EXPECT_EQ(h.errors(), c.errors) << c.message;
    }
}

TEST(StateCommands, StoreHandsOverThePageInputsAsTheServerHoldsThem) {
    SessionHarness h;
    // Each command after the first starts with ':' to go back to the root; only *SAV, a common
    // command, needs none. One command for each of four pages, and FREQ without a power, which is
    // what the last check is about.
    h.send("PRES2 12.5MHZ,5;:PLL:PUMP 75;:FREQ:STAR 2MHZ;:SWE:POIN 5;:FREQ 20MHZ;*SAV 3");
    // Checked before the setup is looked up: a refused command shows here as its error code, not
    // as a missing "state3".
    ASSERT_EQ(h.errors(), std::vector<int>{});
    const dds::setup::Setup &saved = h.instrument.stored.at("state3");
    // The optional pages are opened below without another check, so the test has to stop here when
    // one is missing.
    ASSERT_TRUE(saved.presets && saved.pll && saved.sweep && saved.sweep->plan && saved.manual);
    // Preset numbers count from 1 and the array from 0, so PRES2 is presets[1].
    EXPECT_EQ(saved.presets->presets[1].frequency, "12.5");
    EXPECT_EQ(saved.presets->presets[1].power, "5");
    // The page holds the place in a list of choices, not the value sent: 75 is item 0.
    EXPECT_EQ(saved.pll->pumpItem, 0);
    EXPECT_EQ(saved.sweep->fields.start, "2");
    EXPECT_EQ(std::get<dds::control::PointsSweep>(saved.sweep->plan->what).points, 5);
    EXPECT_EQ(saved.manual->frequency, "20");
    // The power no client gave is the generator's, in a text that sends it again.
    dds::control::ManualChange given;
    // Only the frequency is set here. The power is left open, so that manualSet has to take it
    // from the status passed with it.
    given.frequency = "20";
    // The saved inputs are turned into reports without any status, the given ones with it. Equal
    // bytes mean that the saved page carries the generator's power itself and needs no status at
    // recall.
    EXPECT_EQ(control_cases::hex(dds::control::manualSet(*saved.manual).reports),
              control_cases::hex(dds::control::manualSet(given, &*h.instrument.status).reports));
}

// A setup that differs from the server's initial inputs on every page.
dds::setup::Setup fullState() {
    dds::setup::Setup state;
    // 12500 in kHz is 12.5 MHz, the 12'500'000'000 mHz that the recall test expects in the
    // reports.
    state.manual = dds::control::ManualInputs{"12500", control_cases::UnitKHz, "-3",
                                              control_cases::External, control_cases::Software};
    // The sweep has both its start field and a plan, so a recall that started sweeps would have
    // one to start.
    dds::setup::SweepSetup sweep;
    sweep.fields.start = "2";
    dds::control::PointsSweep points;
    points.points = 7;
    sweep.plan = dds::control::SweepDefinition{points};
    state.sweep = sweep;
    dds::control::PresetsInputs presets;
    presets.presets[1] = {"12.5", "5"};
    state.presets = presets;
    dds::control::CorrectionInputs correction;
    // Only the first value is set; the other eleven stay as CorrectionInputs makes them, and the
    // recall test reads all twelve back.
    correction.values[0] = "1";
    correction.correctionOn = false;
    state.correction = correction;
    state.pll = dds::control::PllInputs{9, 0, 1};
    return state;
}

TEST(StateCommands, RecallSendsPllCorrectionPresetsManualInThatOrderAndStartsNoSweep) {
    SessionHarness h;
    const dds::setup::Setup state = fullState();
    h.instrument.recallable["state4"] = state;
    // Set running by hand, so that the check below sees the recall stop a sweep and not one that
    // never ran.
    h.instrument.running = true;
    EXPECT_EQ(h.send("*RCL 4;:SYST:ERR?"), "0,\"No error\"");

    std::vector<Page> pages;
    for (const auto &submission : h.instrument.submissions)
        pages.push_back(submission.page);
    // Four submissions for a setup of five pages: the sweep page is kept by the server but sends
    // nothing.
    EXPECT_EQ(pages, (std::vector<Page>{Page::Pll, Page::Correction, Page::Presets, Page::Manual}));
    // The expected bytes come from the pages' own functions, joined in the order of sending. The
    // comparison below therefore fails on a wrong order as well as on wrong contents.
    dds::test::Reports expected = dds::control::pllSet(*state.pll).reports;
    for (const auto &r : dds::control::correctionSet(*state.correction).reports)
        expected.push_back(r);
    for (const auto &r : dds::control::presetsSet(*state.presets).reports)
        expected.push_back(r);
    // The level for "-3" is 501, as 1000 x 10^(-3/10) = 501.2; the "POW 0" further down gives
    // 1000.
    for (const auto &r : control_cases::manualReports(*state.manual, 12'500'000'000, 501))
        expected.push_back(r);
    EXPECT_EQ(control_cases::hex(h.instrument.reports()), control_cases::hex(expected));
    // A Manual Set stops the sweep, as the page's does; nothing starts one again.
    EXPECT_FALSE(h.instrument.running);
    EXPECT_TRUE(h.instrument.sweepStarts.empty());
    EXPECT_TRUE(h.instrument.plans.empty());

    // The queries read what the server now holds, in Hz: "12.5" comes back as 12500000 and the
    // sweep's start "2" as 2000000. The 7 points show that the sweep was taken over though not
    // started.
    EXPECT_EQ(
        h.send("PRES2?;:PLL:PUMP?;:PLL:MULT?;:PLL:FS?;:POW:CORR:DATA?;:FREQ:STAR?;:SWE:POIN?"),
        "12500000,5;75;12;320000000;1,6800,6800,7100,7500,7900,8100,8500,9000,9200,9400,"
        "10000;2000000;7");
    // The Manual page is the setup's whole: POW alone sends the setup's frequency and clock.
    h.instrument.submissions.clear();
    h.send("POW 0");
    // The frequency is still the setup's 12.5 MHz while the level has gone from 501 to 1000, so a
    // single command changed one input and sent the rest of the page again.
    EXPECT_EQ(
        control_cases::hex(h.instrument.reports()),
        control_cases::hex(control_cases::manualReports(*state.manual, 12'500'000'000, 1000)));
}

TEST(StateCommands, ARecallThatCannotBeDoneSendsAndChangesNothing) {
    dds::setup::Setup refused = fullState();
    refused.correction->values[11] = "20000"; // out of range, after a good PLL page
    struct Case {
        const char *message;
        bool held;
        int error;
    };
    // Each case fails for its own reason: state1 has a page that is refused, state2 does not
    // exist, state3 is good but the generator is not held, "../state3" is not a name, and 12 is no
    // setup number.
    const std::vector<Case> cases = {
        {"*RCL 1", true, -222},  {"*RCL 2", true, -256},
        {"*RCL 3", false, -241}, {"MMEM:LOAD:STAT \"../state3\"", true, -151},
        {"*RCL 12", true, -222},
    };
    for (const Case &c : cases) {
        SessionHarness h;
        h.instrument.recallable["state1"] = refused;
        // Present in every case, so -241 and -151 cannot come from a setup that is not there.
        h.instrument.recallable["state3"] = fullState();
        if (!c.held)
            h.instrument.held.reset();
        h.send(c.message);
        EXPECT_EQ(h.errors(), std::vector<int>{c.error}) << c.message;
        EXPECT_TRUE(h.instrument.submissions.empty()) << c.message;
        // These are the values of a new session. A recall that took state1 page by page would have
        // left the pump at 75 before it came to the bad correction value.
        EXPECT_EQ(h.send("PLL:PUMP?;:PRES2?"), "150;20000000,10") << c.message;
    }
}

// A setup saved again is made again from whatever changed since the last save: a register
// of any page, or the report the generator last gave for an input no client has given.
TEST(StateCommands, ASaveAgainTakesWhatChangedSinceTheLast) {
    struct Case {
        const char *between;                             // sent between the two saves
        std::optional<std::uint64_t> reportedMillihertz; // the report meanwhile
        bool changes;                                    // the second setup is another
    };
    // "SWE:POIN 5" repeats the value already saved, so writing a register is not by itself a
    // change. The last two cases change the report, one with no command at all and one together
    // with a frequency from the client.
    const std::vector<Case> cases = {
        {"", std::nullopt, false},
        {"SWE:POIN 5", std::nullopt, false},
        {"FREQ 20MHZ", std::nullopt, true},
        {"POW -3", std::nullopt, true},
        {"PRES2 12.5MHZ,5", std::nullopt, true},
        {"PLL:PUMP 75", std::nullopt, true},
        {"POW:CORR:DATA 1,2,3,4,5,6,7,8,9,10,11,12", std::nullopt, true},
        {"FREQ:STAR 2MHZ", std::nullopt, true},
        {"SWE:POIN 6", std::nullopt, true},
        {"LIST:FREQ 1,2;:LIST:POW 0,1;:FREQ:MODE LIST", std::nullopt, true},
        {"", 12'500'000'000, true},
        {"FREQ 20MHZ", 12'500'000'000, true},
    };
    for (const Case &c : cases) {
        SessionHarness h;
        h.send("SWE:POIN 5;*SAV 1");
        h.send(c.between);
        // Changed in the fake's status directly: no command tells the server, which has to look at
        // the report again when it saves.
        if (c.reportedMillihertz)
            h.instrument.status->frequencyMillihertz = *c.reportedMillihertz;
        h.send("*SAV 2");
        ASSERT_EQ(h.errors(), std::vector<int>{}) << c.between;

        // The same registers and report, saved once.
        SessionHarness once;
        // This session never makes the first save, so its state2 can hold nothing left over from
        // one.
        once.send("SWE:POIN 5");
        once.send(c.between);
        if (c.reportedMillihertz)
            once.instrument.status->frequencyMillihertz = *c.reportedMillihertz;
        once.send("*SAV 2");
        const std::string second = dds::setup::writeSetup(h.instrument.stored.at("state2"));
        EXPECT_EQ(second, dds::setup::writeSetup(once.instrument.stored.at("state2"))) << c.between;
        // Setups are compared as written text. The check above finds a second save that reused old
        // pages; this one makes sure that the case really tells old from new, and that a case
        // without a change gives the same text twice.
        EXPECT_EQ(dds::setup::writeSetup(h.instrument.stored.at("state1")) != second, c.changes)
            << c.between;
    }
}

} // namespace
