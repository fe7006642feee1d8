// SPDX-License-Identifier: MIT
// Setups saved and recalled through the real instrument over the simulated bus, as setup
// files in a temporary $XDG_DATA_HOME: what a recall sends, in which order, what it keeps,
// and the files it refuses.

#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "generator/generator.h"
#include "protocol/report_codec.h"
#include "scpi/server/generator_instrument.h"
#include "scpi/server/scpi_server.h"
#include "scpi/server/state_files.h"
#include "setup/setup.h"
#include "setup/setup_writer.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_generator.h"
#include "socket_client.h"
#include "support/control_cases.h"
#include "support/wire_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using scpi_test::Client;

namespace {

using dds::test::Reports;

// Puts an environment variable back as it was.
class EnvironmentValue {
public:
    // Takes the value when constructed, so it must come before the code that changes the variable.
    // The name is kept as a pointer and has to outlive the object; the string literals used here
    // do.
    explicit EnvironmentValue(const char *name)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name)) {}
    // A variable that was unset is removed again rather than left behind as an empty one.
    ~EnvironmentValue() {
        if (had_)
            qputenv(name_, value_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    // qgetenv() gives an empty array both for an unset variable and for an empty one; this tells
    // them apart.
    bool had_;
    QByteArray value_;
};

// The server on a generator core that has taken the simulated generator, a client, and
// setups kept in a temporary folder.
struct SetupsOnTheGenerator : testing::Test {
    // Declared first and so destroyed last: the folder is deleted after the server is gone and the
    // variable is back.
    QTemporaryDir data;
    // Built before SetUp() runs, so it holds the value from outside the test.
    EnvironmentValue savedXdg{"XDG_DATA_HOME"};
    // From here down each part relies on one above it: the generator is plugged into the bus, the
    // core works through the bus's backend, the instrument refers to the core and the server to
    // the instrument. Destruction runs in reverse, so keep this order.
    std::shared_ptr<dds::sim::SimulatedBus> bus = dds::sim::SimulatedBus::create();
    std::shared_ptr<dds::sim::SimulatedGenerator> device = bus->plugGenerator();
    dds::generator::Generator core{bus->makeBackend()};
    dds::scpi::GeneratorInstrument instrument{core};
    dds::scpi::ScpiServer server{instrument, "test"};
    // Made in SetUp(), since the port is not known until the server listens.
    std::unique_ptr<Client> client;

    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        // Comes before the client can send a command, so no setup is written to the user's own
        // data folder.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        core.takeNow();
        ASSERT_TRUE(core.isConnected());
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        client = std::make_unique<Client>(server.port());
        ASSERT_TRUE(client->connected());
    }

    // Spelled out instead of taken from setupsFolder(), so the tests also check where the files
    // land.
    QString folder() const { return data.path() + "/dds-panel/setups"; }
    QString file(const QString &name) const { return folder() + "/" + name; }

    // The file is closed, and its bytes flushed, when the QFile goes out of scope, so the server
    // finds it complete on return.
    void writeFile(const QString &name, const std::string &bytes) {
        ASSERT_TRUE(QDir().mkpath(folder()));
        QFile out(file(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    // What the generator received after the first `from` commands.
    Reports commandsSince(std::size_t from) const {
        // The start is capped at the length of the log, so a count at or past the end gives an
        // empty list and not an iterator out of range.
        const Reports all = dds::test::commands(*device);
        return Reports(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())),
                       all.end());
    }
};

void append(Reports &to, const Reports &more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Saves settings, resets, changes them and recalls, then compares the reports sent with those the
// control pages build from the same inputs. The comparison covers the order too: PLL, correction,
// presets, then manual.
TEST_F(SetupsOnTheGenerator, SavedPagesComeBackInTheirOrderAfterRstAndOtherChanges) {
    ASSERT_EQ(client->ask("PRES2 12.5MHZ,5;:PLL:PUMP 75;MULT 12;"
                          ":POW:CORR:DATA 1,2,3,4,5,6,7,8,9,10,11,12;:POW:CORR OFF;"
                          ":FREQ 12.5MHZ;POW -3;:ROSC:SOUR EXT;"
                          ":FREQ:STAR 2MHZ;:SWE:POIN 5;SPAC LOG;SHAP TRI;COUN 3;*SAV 3;*OPC?"),
              "1");
    EXPECT_TRUE(QFile::exists(file("state3.json")));
    // Gives the pages other values than the saved ones, so what comes back must come from the
    // file. *OPC? answers when these reports are written, which keeps them out of the count taken
    // next.
    ASSERT_EQ(client->ask("*RST;:PRES2 30MHZ,0;:PLL:PUMP 125;:FREQ 50MHZ;:POW:CORR ON;*OPC?"), "1");

    const std::size_t before = dds::test::commands(*device).size();
    ASSERT_EQ(client->ask("*RCL 3;*OPC?"), "1");

    Reports expected = dds::control::pllSet({9, 0, 0}).reports;
    dds::control::CorrectionInputs correction;
    correction.values = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    correction.correctionOn = false;
    append(expected, dds::control::correctionSet(correction).reports);
    dds::control::PresetsInputs presets;
    // PRES2 is index 1, as the array counts from zero.
    presets.presets[1] = {"12.5", "5"};
    append(expected, dds::control::presetsSet(presets).reports);
    // The same output in the units of the report: 12.5 MHz is 12,500,000,000 mHz, and -3 dBm is
    // about 0.501 mW, or 501 microwatts.
    append(expected,
           control_cases::manualReports({"12.5", control_cases::UnitMHz, "-3",
                                         control_cases::External, control_cases::Software},
                                        12'500'000'000, 501));
    // In the order appended: 2 reports for PLL, 14 for correction, 4 for presets and 3 for manual.
    // Fixing the total keeps the comparison below from passing on two lists that are both too
    // short.
    ASSERT_EQ(expected.size(), 2u + 14u + 4u + 3u);
    const Reports sent = commandsSince(before);
    EXPECT_EQ(dds::test::hexLines(sent), dds::test::hexLines(expected));

    // The reports do not show the sweep settings, so these are asked for. STAT? answers 0: the
    // recall started no sweep.
    EXPECT_EQ(client->ask("PRES2?;:PLL:PUMP?;MULT?;:POW:CORR:DATA?;:FREQ:STAR?;:SWE:POIN?;SPAC?;"
                          "SHAP?;COUN?;STAT?;:SYST:ERR?"),
              "12500000,5;75;12;1,2,3,4,5,6,7,8,9,10,11,12;2000000;5;LOG;TRI;3;0;0,\"No error\"");
}

// A Manual input no client gave is saved as the generator reported it, and comes back
// as the same output setting, to the microwatt.
TEST_F(SetupsOnTheGenerator, AManualInputLeftToTheReportIsSavedAsReported) {
    // -7.3 dBm is about 0.1862 mW, which makes the 186 microwatts waited for next.
    ASSERT_EQ(client->ask("POW -7.3;*OPC?"), "1");
    // *OPC? says that the reports were written, not that the generator has reported its new state.
    // Saving before that report could store the earlier power.
    ASSERT_TRUE(scpi_test::waitFor(
        [&] { return core.lastStatus() && core.lastStatus()->powerMicrowatts == 186; }));
    // After *RST the client gives a frequency alone, so the power saved comes from the generator's
    // report. The second *RST and POW 5 then move the output away, so the recall has something to
    // restore.
    ASSERT_EQ(client->ask("*RST;:FREQ 20.000001MHZ;*SAV 4;*RST;:POW 5;*OPC?"), "1");
    const std::size_t before = dds::test::commands(*device).size();
    ASSERT_EQ(client->ask("*RCL 4;*OPC?;:SYST:ERR?"), "1;0,\"No error\"");
    const Reports sent = commandsSince(before);
    ASSERT_FALSE(sent.empty());
    // The last command must carry 20.000001 MHz as 20,000,001,000 mHz and exactly 186 microwatts:
    // neither the single hertz nor the power may be lost to rounding in the file.
    EXPECT_EQ(dds::test::hexText(sent.back()),
              dds::test::hexText(
                  dds::protocol::encodeCommand(dds::protocol::CMD_OUTPUT, 20'000'001'000, 186)));
}

// The settings are sent right after "*RST;:", so they are written without a leading colon. The
// queries run after the setup has been saved, reset and recalled.
struct SweepCase {
    const char *settings;
    const char *queries;
    const char *answers;
};

// The sweep's settings travel through the file; a recall starts no sweep.
TEST_F(SetupsOnTheGenerator, SweepSettingsComeBackWhereTheFileCanHoldThem) {
    // The last two rows are lists the file does not hold: two frequencies with one power, and a
    // frequency above 200 MHz. Saving them raises no error, but the recall comes back in SWE mode
    // with an empty list. A single dwell for two points and one dwell per point both survive.
    const std::vector<SweepCase> cases = {
        {"FREQ:STAR 3MHZ;STOP 90MHZ;:SWE:STEP 0.5MHZ;DWEL 0.25;POW -5",
         "FREQ:STAR?;STOP?;:SWE:STEP?;DWEL?;POW?;:FREQ:MODE?",
         "3000000;90000000;500000;0.25;-5;SWE"},
        {"SWE:POIN 5;SPAC LOG;SHAP TRI;DIR DOWN;COUN 3", "SWE:POIN?;SPAC?;SHAP?;DIR?;COUN?",
         "5;LOG;TRI;DOWN;3"},
        {"INIT:CONT OFF;:SWE:SHAP TRI", "INIT:CONT?;:SWE:COUN?;SHAP?", "0;1;TRI"},
        {"FREQ 12MHZ;:POW:MODE SWE;STAR -20;STOP 0;:SWE:POW:STEP 2.5",
         "POW:MODE?;STAR?;STOP?;:SWE:POW:STEP?", "SWE;-20;0;2.5"},
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ,2.5MHZ;POW 0,-10;DWEL 10MS",
         "FREQ:MODE?;:LIST:FREQ?;POW?;DWEL?", "LIST;1000000,2500000;0,-10;0.01"},
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ,2MHZ;POW 0,-10;DWEL 10MS,20MS", "LIST:DWEL?", "0.01,0.02"},
        {"FREQ:MODE LIST;:LIST:FREQ 1MHZ,2MHZ;POW 0", "FREQ:MODE?;:LIST:POIN?", "SWE;0"},
        {"FREQ:MODE LIST;:LIST:FREQ 300MHZ;POW 0", "FREQ:MODE?;:LIST:POIN?", "SWE;0"},
    };
    for (const SweepCase &c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_EQ(client->ask(std::string("*RST;:") + c.settings + ";*OPC?"), "1");
        // The *RST between saving and recalling wipes the settings, so right answers afterwards
        // can come from nowhere but the file.
        ASSERT_EQ(client->ask("*SAV 5;*RST;*RCL 5;*OPC?;:SYST:ERR?"), "1;0,\"No error\"");
        EXPECT_EQ(client->ask(c.queries), c.answers);
        EXPECT_EQ(client->ask("SWE:STAT?"), "0");
    }
}

// The bytes matter for the -224 cases alone; the other two are never written as files.
struct BadFile {
    const char *name;
    std::string bytes; // written as setups/<name>.json
    int error;
};

// Adds a line straight after the version, so the result is still valid JSON with one key too many.
// The text must contain the version line exactly as spelled here, and the added line needs its own
// comma and newline.
std::string withKey(std::string bytes, const std::string &line) {
    const std::string after = "\"version\": 1,\n";
    bytes.insert(bytes.find(after) + after.size(), line);
    return bytes;
}

// A file that cannot be recalled whole sends nothing and changes nothing, even where its
// first pages would have been good.
TEST_F(SetupsOnTheGenerator, ARefusedFileSendsNothing) {
    dds::setup::Setup good = dds::setup::templateSetup();
    // The PLL page goes out first in a recall, so a page applied before the whole file was checked
    // would show in the PLL:PUMP? answer below.
    good.pll->pumpItem = 0;
    dds::setup::Setup outOfRange = good;
    // 300 MHz is above the limit of 200, while the other pages stay good.
    outOfRange.manual->frequency = "300";
    // Bad contents give -224, a file that does not exist -256, and a name that turns out to be a
    // folder -257.
    const std::vector<BadFile> cases = {
        {"range", dds::setup::writeSetup(outOfRange), -224},
        {"notjson", "{ \"format\": \"dds-panel setup\", ", -224},
        {"empty", "", -224},
        {"unknown", withKey(dds::setup::writeSetup(good), "    \"foo\": \"1\",\n"), -224},
        {"missing", {}, -256},
        {"folder", {}, -257},
    };
    for (const BadFile &c : cases)
        if (c.error == -224)
            writeFile(QString(c.name) + ".json", c.bytes);
    // A directory under the name where the setup file would be.
    ASSERT_TRUE(QDir().mkpath(file("folder.json")));

    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = dds::test::commands(*device).size();
        // A failed load does not end its message, so *OPC? still answers.
        ASSERT_EQ(client->ask(std::string("MMEM:LOAD:STAT \"") + c.name + "\";*OPC?"), "1");
        // stoi() stops at the comma, which leaves the error number without its text.
        EXPECT_EQ(std::stoi(client->ask("SYST:ERR?")), c.error);
        EXPECT_TRUE(commandsSince(before).empty());
        // The values from before the first case, asked for again after each one: a refused file
        // must leave no trace for the next.
        EXPECT_EQ(client->ask("PLL:PUMP?;:PRES2?"), "150;20000000,10");
    }
}

TEST_F(SetupsOnTheGenerator, NamedSetupsStayInsideTheFolder) {
    // Dots and underscores within a name are fine, and .json is added even though the name already
    // has a dot.
    ASSERT_EQ(client->ask("PLL:PUMP 100;:MMEM:STOR:STAT \"bench_1.a\";*OPC?;:SYST:ERR?"),
              "1;0,\"No error\"");
    EXPECT_TRUE(QFile::exists(file("bench_1.a.json")));
    // A command error: it ends its message, so the error is read by the next one.
    for (const char *name : {"../x", "/tmp/x", "a/b", "", ".hidden", "..", "x\\y"}) {
        // Sent with write() because the refused message gives no answer; ask() would wait out its
        // whole timeout.
        client->write(std::string("MMEM:STOR:STAT \"") + name + "\"\n");
        EXPECT_EQ(std::stoi(client->ask("SYST:ERR?")), -151) << name;
    }
    // Lists three levels with hidden entries included, so a file from "../x" or ".hidden" would
    // show up in one of them.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"dds-panel"});
    EXPECT_EQ(QDir(data.path() + "/dds-panel")
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"setups"});
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"bench_1.a.json"});

    // The pump is 125 just before the load, so the answer 100 must come from the file.
    EXPECT_EQ(client->ask("PLL:PUMP 125;:MMEM:LOAD:STAT \"bench_1.a\";:PLL:PUMP?"), "100");
}

TEST(SetupsFolder, FollowsXdgDataHomeElseTheHomeFolder) {
    EnvironmentValue savedXdg("XDG_DATA_HOME");
    EnvironmentValue savedHome("HOME");
    // A made-up home makes the fallback path the same on whatever machine runs the test.
    qputenv("HOME", "/home/tester");
    struct Case {
        const char *xdg; // nullptr: unset
        const char *folder;
    };
    // An empty value and a relative path count as unset: both fall back to the folder under HOME.
    const std::vector<Case> cases = {
        {"/data/xdg", "/data/xdg/dds-panel/setups"},
        {nullptr, "/home/tester/.local/share/dds-panel/setups"},
        {"", "/home/tester/.local/share/dds-panel/setups"},
        {"relative/dir", "/home/tester/.local/share/dds-panel/setups"},
    };
    for (const Case &c : cases) {
        if (c.xdg)
            qputenv("XDG_DATA_HOME", c.xdg);
        else
            qunsetenv("XDG_DATA_HOME");
        // The folder is worked out anew on this call, after the variable was changed for the case.
        // The label replaces a null pointer, which must not be streamed as a string.
        EXPECT_EQ(dds::scpi::setupsFolder().toStdString(), c.folder) << (c.xdg ? c.xdg : "unset");
    }
}

} // namespace
