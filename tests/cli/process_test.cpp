// SPDX-License-Identifier: MIT
// The built dds-ctl, run as a user runs it, on its simulated generator: what reaches the
// wire (read from --wire-log), what it prints, and its exit code.

#include "support/control_cases.h"
#include "support/sweep_points.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>

namespace {

using namespace control_cases;

// ExitOk also covers a sweep or a watch ended by Ctrl-C. ExitNoGenerator stands for a generator
// that is absent or held by another program, and for a server that cannot be reached. ExitBadInput
// covers refused values, files and options, an unwritable wire log, and a request the server turns
// down.
constexpr int ExitOk = 0, ExitNoGenerator = 1, ExitBadInput = 2;
// Nine zero bytes, written as the wire log writes them but without the leading "> ". sent()
// compares text with text, so the spacing here must match the log's exactly.
const QString StatusRequest = QStringLiteral("00 00 00 00 00 00 00 00 00");

// What one finished run left behind, copied out as text. It stays usable after the process object
// and the log file are gone.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList wire;   // "> 00 20 …" and "< 00 00 …", without times and notes
    QStringList opened; // the paths opened ("sim:2"), from the log's notes
};

// One user's environment: a runtime directory (for the generator locks) and wire logs of its
// own, so that tests running side by side never meet.
class DdsCtl {
public:
    // The name "runtime" is relied on elsewhere: the window's test builds the same path to share
    // its locks with this object. Only the owner gets access, which is what the XDG convention
    // asks of a runtime directory.
    DdsCtl() {
        runtime_ = dir_.path() + "/runtime";
        QDir().mkdir(runtime_);
        QFile::setPermissions(runtime_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
    }

    // Files named here vanish with the object, because they lie in its temporary directory.
    QString path(const QString &name) const { return dir_.path() + "/" + name; }

    // dds-ctl --simulate --wire-log FILE arguments…, not yet waited for; without a log, dds-ctl
    // arguments… (for --connect).
    std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &log,
                                    const QStringList &environment = {}) {
        // Held by pointer because a QProcess can be neither copied nor moved, and some tests keep
        // one running while others start beside it.
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
        // Each setting is split at its first '=' only. "DDS_SIMULATE_SERIALS=SIM-0001,SIM-0002"
        // gives the name before the sign and the whole list after it, and a value with further '='
        // signs stays in one piece. These come after the runtime directory, so a setting could
        // replace that too.
        for (const QString &setting : environment)
            env.insert(setting.section('=', 0, 0), setting.section('=', 1));
        process->setProcessEnvironment(env);
        // The global options stand before the command. With an empty log both are left out, not
        // just the log, because dds-ctl refuses --simulate together with --connect.
        const QStringList simulated{"--simulate", "--wire-log", log};
        process->start(QStringLiteral(DDS_CTL_PATH),
                       (log.isEmpty() ? QStringList() : simulated) + arguments);
        // EXPECT and not ASSERT: an ASSERT returns without a value, which does not compile in a
        // function that returns something. The same holds for the other helpers here that return a
        // result.
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // Output and log are read only after the process has ended, so both are complete. A run that
    // outlasts the timeout is recorded as a failure, and the outcome is still filled from what is
    // there.
    Outcome finish(QProcess &process, const QString &log, int timeoutMs = 30'000) {
        EXPECT_TRUE(process.waitForFinished(timeoutMs)) << "still running";
        Outcome run;
        // A process killed by a signal it does not handle counts as a crash and gives -1. A test
        // that sends SIGINT and expects 0 therefore also shows that dds-ctl caught the signal and
        // ended by itself.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        run.wire = wire(log);
        run.opened = opened(log);
        return run;
    }

    // Starts dds-ctl on the simulated generator, feeds it the input and waits for its end. Each
    // run is a new process with a newly simulated generator, so settings made by one run are not
    // seen by the next.
    Outcome run(const QStringList &arguments, const QStringList &environment = {},
                const QByteArray &input = {}) {
        // A new number for each run, wire-1.log, wire-2.log and so on, keeps one run's reports out
        // of the next one's outcome.
        const QString log = path(QStringLiteral("wire-%1.log").arg(++runs_));
        const auto process = start(arguments, log, environment);
        if (!input.isEmpty())
            process->write(input);
        // Closing takes effect after the bytes already written have gone out. The program then
        // sees the end of its input, which commands reading "-" wait for; with empty input they
        // see it at once, as they would with an empty file.
        process->closeWriteChannel();
        return finish(*process, log);
    }

    // dds-ctl arguments…, on no generator of its own.
    Outcome runPlain(const QStringList &arguments) {
        // The empty log name makes start() leave out --simulate and --wire-log, and makes finish()
        // return empty wire and opened lists. What such a run sends has to be read from the
        // server's log instead.
        const auto process = start(arguments, {});
        process->closeWriteChannel();
        return finish(*process, {});
    }

    // Keeps the direction sign in front of the bytes and drops the '#' notes. Status requests and
    // answers are included, so an empty list means that not even the status was asked for.
    static QStringList wire(const QString &log) {
        QStringList lines;
        for (const QString &body : logLines(log)) {
            if (body.startsWith('>') || body.startsWith('<'))
                lines << body;
        }
        return lines;
    }

    // The prefix "# open " is seven characters long, so "# open sim:2" leaves "sim:2".
    static QStringList opened(const QString &log) {
        QStringList paths;
        for (const QString &body : logLines(log)) {
            if (body.startsWith(QStringLiteral("# open ")))
                paths << body.mid(7);
        }
        return paths;
    }

    // The log's lines without their times.
    static QStringList logLines(const QString &log) {
        // A log that does not exist yet reads as no lines and not as an error. waitForLine() needs
        // this, since it starts looking before the program may have created the file.
        QFile file(log);
        QStringList lines;
        if (log.isEmpty() || !file.open(QIODevice::ReadOnly))
            return lines;
        // Everything up to the first space is the time, so "152 > 00 20 00" becomes "> 00 20 00".
        // The newline at the end of the file adds one empty line, which the prefix checks in
        // wire() and opened() pass over.
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n'))
            lines << line.section(' ', 1);
        return lines;
    }

private:
    // Deletes the directory and all logs when the object goes. Tests declare their processes after
    // the DdsCtl, so these are destroyed first and do not outlive the directory they write to.
    QTemporaryDir dir_;
    QString runtime_;
    // Counts the calls of run() only; logs for start() are named by the tests themselves.
    int runs_ = 0;
};

// The reports written, status requests left out.
QStringList sent(const Outcome &run) {
    // Leaving the status requests out lets one expected list serve commands that ask for the
    // status first and commands that do not. Tests that care about the asking compare run.wire
    // instead.
    QStringList reports;
    for (const QString &line : run.wire) {
        // mid(2) cuts off "> ", which leaves the bare bytes in the form that expected() produces.
        if (line.startsWith('>') && line.mid(2) != StatusRequest)
            reports << line.mid(2);
    }
    return reports;
}

// Turns reports from the case tables into the log's text form, so that a mismatch prints as
// readable bytes. It relies on hex() spacing and capitalising the bytes as the wire log does.
QStringList expected(const Reports &reports) {
    QStringList lines;
    for (const auto &r : reports)
        lines << QString::fromStdString(hex(r));
    return lines;
}

// The case tables hold std::string texts, while QProcess takes its arguments as a QStringList.
// Order and number are kept, since the arguments are positional.
QStringList q(const std::vector<std::string> &values) {
    QStringList list;
    for (const std::string &value : values)
        list << QString::fromStdString(value);
    return list;
}

// One command line together with the reports it has to produce. The name serves only to identify
// the row in a failure message.
struct Row {
    std::string name;
    QStringList arguments;
    Reports reports;
    // Sweep points: a point still waiting when the next one comes is replaced by it, as in
    // the window, so on a busy machine some may be skipped; the rest keep their order.
    bool pointsMaySkip = false;
};

// Every row of the window's case tables that the window takes as typed, as dds-ctl
// arguments; negative powers go in as typed ("-25").
std::vector<Row> windowRows() {
    // Collects rows from five tables: set, sweep, presets, correction and pll. A case is passed
    // over where the window changed a text or where the command line has no word for the choice,
    // since dds-ctl could not be given the same input.
    std::vector<Row> rows;
    const char *units[] = {"Hz", "kHz", "MHz"};
    // A text that differs after Set was not taken as typed. Such a case has reports for the
    // changed value, which would not match what dds-ctl does with the original text.
    for (const ManualCase &c : manualCases()) {
        if (c.frequencyAfter != c.inputs.frequency || c.powerAfter != c.inputs.power)
            continue;
        // No unit selected, a negative item, counts as Hz. The item is then used as an index into
        // units, so the array must keep the order of the window's unit list.
        const int unit = c.inputs.unitItem >= 0 ? c.inputs.unitItem : UnitHz;
        // The unit is joined to the number without a space, so "12.5" with the MHz item becomes
        // "12.5MHz". Power, clock and control are all spelled out, which makes the reports
        // independent of the generator's present state.
        rows.push_back({std::string("set: ") + c.name,
                        {"set", QString::fromStdString(c.inputs.frequency) + units[unit],
                         QString::fromStdString(c.inputs.power), "--clock",
                         c.inputs.clockSourceItem == External ? "external" : "internal",
                         "--control", c.inputs.controlItem == FrontPanel ? "panel" : "software"},
                        c.reports});
    }
    for (const SweepCase &c : sweepCases()) {
        const auto &in = c.inputs;
        const auto &after = c.textsAfter;
        // One changed text out of five is enough to leave the case out.
        if (in.time != after.time || in.power != after.power || in.start != after.start ||
            in.step != after.step || in.stop != after.stop)
            continue;
        // The interval is 10 ms, the shortest dds-ctl allows, whatever time the case has: only the
        // points are compared, not their pace. --count equals the number of points in the case and
        // ends a sweep that would otherwise run on.
        rows.push_back(
            {std::string("sweep: ") + c.name,
             QStringList{"sweep"} + q({in.start, in.step, in.stop}) +
                 QStringList{"--interval", "10", "--power", QString::fromStdString(in.power),
                             "--count", QString::number(c.millihertz.size())},
             sweepReports(c), true});
    }
    for (const PresetsCase &c : presetsCases()) {
        QStringList arguments{"presets"};
        bool accepted = true;
        // Builds F1 P1 F2 P2 and so on in preset order. The arguments are gathered even after a
        // mismatch, but a single changed text makes accepted false for good and the row is not
        // added.
        for (std::size_t n = 0; n < c.textsAfter.size(); ++n) {
            accepted = accepted && c.textsAfter[n].frequency == c.inputs.presets[n].frequency &&
                       c.textsAfter[n].power == c.inputs.presets[n].power;
            arguments << q({c.inputs.presets[n].frequency, c.inputs.presets[n].power});
        }
        if (accepted)
            rows.push_back({std::string("presets: ") + c.name, arguments, presetsReports(c)});
    }
    // Cases that end in an error are skipped along with those whose values were changed, as
    // neither sends its table as typed.
    for (const CorrectionCase &c : correctionCases()) {
        if (c.textsAfter != c.inputs.values || c.error)
            continue;
        QStringList arguments =
            QStringList{"correction"} + q({c.inputs.values.begin(), c.inputs.values.end()});
        // Correction on is what the command does without an option, so only the off state needs a
        // word.
        if (!c.inputs.correctionOn)
            arguments << "--off";
        rows.push_back({std::string("correction: ") + c.name, arguments, correctionReports(c)});
    }
    const char *pumps[] = {"75", "100", "125", "150"};
    // Item 0 is "off" and item n stands for the factor n + 3, so item 1 is 4 and item 17 is 20,
    // the limits dds-ctl accepts. Items outside the lists, such as -1 for nothing selected, have
    // no spelling on the command line and are skipped.
    for (const PllCase &c : pllCases()) {
        const auto &in = c.inputs;
        if (in.multiplierItem < 0 || in.multiplierItem > 17 || in.pumpItem < 0 || in.pumpItem > 3)
            continue;
        // The command sends two reports, the PLL setting and then the sample clock, and the
        // expected list has them in that order.
        rows.push_back(
            {std::string("pll: ") + c.name,
             {"pll", "--mult",
              in.multiplierItem == 0 ? QStringLiteral("off")
                                     : QString::number(in.multiplierItem + 3),
              "--pump", pumps[in.pumpItem], "--fs", in.sampleClockItem == 1 ? "320" : "400"},
             {report(c.pll), report(c.sampleClock)}});
    }
    return rows;
}

// Runs the rows one after another and compares bytes, exit code and stderr. The trace carries the
// full command line, so a failing row can be repeated by hand.
TEST(DdsCtlProcess, SendsWhatTheWindowSends) {
    DdsCtl ctl;
    for (const Row &row : windowRows()) {
        SCOPED_TRACE(row.name + ": " + row.arguments.join(' ').toStdString());
        const Outcome run = ctl.run(row.arguments);
        EXPECT_EQ(run.exitCode, ExitOk) << run.err.toStdString();
        EXPECT_EQ(run.err, "");
        // Only sweeps get the looser comparison. For all other rows a missing, extra or reordered
        // report is an error.
        if (row.pointsMaySkip)
            EXPECT_TRUE(dds::test::keepsOrderAndEnds(sent(run), expected(row.reports)))
                << sent(run).join('\n').toStdString();
        else
            EXPECT_EQ(sent(run), expected(row.reports));
    }
}

// A command line that must fail, with the complete text expected on stderr. The text is compared
// whole, so rewording a message in dds-ctl means changing it here too.
struct Refusal {
    QStringList arguments;
    QString err;
};

// Exit code 2, one line naming the value and what is allowed, and nothing on the wire.
TEST(DdsCtlProcess, RefusesBadInputAndSendsNothing) {
    DdsCtl ctl;
    // Eleven values and a trailing space. Appending "10001" makes the twelfth, which is the one
    // for 120 MHz and lies just one above the limit of 10000.
    const QString table12 = "8000 6800 6800 7100 7500 7900 8100 8500 9000 9200 9400 ";
    // Nothing creates this file, so the operating system's own reason for the failure has to
    // appear in the message.
    const QString missing = ctl.path("missing.csv");
    // Each entry breaks one rule, several of them just past a limit: a factor of 3 where 4 is the
    // lowest, or seven arguments where eight are needed. "-12.5" must be refused as a frequency
    // out of range and not be mistaken for an unknown option.
    const Refusal cases[] = {
        {{"set", "250MHz"},
         "dds-ctl: set: frequency '250MHz' is out of range (allowed: 1 to 200 MHz)\n"},
        {{"set", "12.5MHz", "-30dBm"},
         "dds-ctl: set: power '-30dBm' is out of range (allowed: -25 to 10 dBm)\n"},
        {{"set", "-12.5"},
         "dds-ctl: set: frequency '-12.5' is out of range (allowed: 1 to 200 "
         "MHz)\n"},
        {{"set", "12.5", "-10", "--clock", "both"},
         "dds-ctl: set: --clock 'both' is not internal or external\n"},
        {{"sweep", "1", "1", "150", "--interval", "5", "--power", "0"},
         "dds-ctl: sweep: --interval '5' is out of range (allowed: 10 to 60000 ms)\n"},
        {{"presets", "10", "0", "20", "0", "30", "11", "40", "0"},
         "dds-ctl: presets: preset 3 power '11' is out of range (allowed: -25 to 10 dBm)\n"},
        {QStringList{"correction"} + (table12 + "10001").split(' '),
         "dds-ctl: correction: value for 120 MHz '10001' is out of range (allowed: 0 to 10000 "
         "uW)\n"},
        {{"correction", "--csv", missing},
         "dds-ctl: correction: cannot read " + missing + ": No such file or directory\n"},
        {{"pll", "--mult", "3", "--pump", "150", "--fs", "400"},
         "dds-ctl: pll: --mult '3' is not allowed (allowed: off or 4 to 20)\n"},
        {{"presets", "10", "0", "20", "0", "30", "0", "40"},
         "dds-ctl: presets: expected F1 P1 F2 P2 F3 P3 F4 P4, got 7 argument(s)\n"
         "Try 'dds-ctl presets --help' for more information.\n"},
        {{"set", "100", "--bogus"},
         "dds-ctl: set: Unknown option 'bogus'.\nTry 'dds-ctl set --help' for more "
         "information.\n"},
        {{"frobnicate"},
         "dds-ctl: unknown command 'frobnicate'\nTry 'dds-ctl --help' for more information.\n"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome run = ctl.run(c.arguments);
        EXPECT_EQ(run.exitCode, ExitBadInput);
        EXPECT_EQ(run.err, c.err);
        // The unfiltered wire is checked, so the refusal has to come before the status request
        // that a set with omitted values would start with.
        EXPECT_EQ(run.wire, QStringList());
    }
}

// Starts the program directly because DdsCtl::start() would put in a log path of its own. The
// directory in the path does not exist, so the log cannot be created, and the run must fail rather
// than go on without the log it was asked for.
TEST(DdsCtlProcess, UnwritableWireLog) {
    QProcess process;
    process.start(QStringLiteral(DDS_CTL_PATH),
                  {"--simulate", "--wire-log", "/nonexistent/wire.log", "status"});
    ASSERT_TRUE(process.waitForFinished(10'000));
    EXPECT_EQ(process.exitCode(), ExitBadInput);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              "dds-ctl: cannot write the wire log /nonexistent/wire.log: No such file or "
              "directory\n");
}

// Fixes the exact output for a freshly simulated generator, in text and in JSON. Scripts may split
// the list at its tabs or read the JSON keys, so any change of layout shows up here.
TEST(DdsCtlProcess, ListAndStatus) {
    DdsCtl ctl;
    const Outcome list = ctl.run({"list"});
    EXPECT_EQ(list.exitCode, ExitOk);
    EXPECT_EQ(list.out, "sim:1\tSIM-0001\tVer=0.1.0.0\tSimulated\tDDS generator (simulated)\n");
    const Outcome listJson = ctl.run({"list", "--json"});
    EXPECT_EQ(listJson.exitCode, ExitOk);
    // held_by is null, and not left out, when nobody holds the generator.
    EXPECT_EQ(listJson.out, "[{\"held_by\":null,\"manufacturer\":\"Simulated\",\"path\":\"sim:1\","
                            "\"product\":\"DDS generator (simulated)\",\"release\":\"0.1.0.0\","
                            "\"serial\":\"SIM-0001\"}]\n");

    const Outcome status = ctl.run({"status"});
    EXPECT_EQ(status.exitCode, ExitOk);
    EXPECT_EQ(status.out, "Frequency: 100.0000000 MHz\nOutput power: 10.00 dBm\n"
                          "Internal 10 MHz clock source\nSoftware-controlled\nPLL active\n"
                          "Charge pump current: 150 uA\nPower correction active\n"
                          "Power supply attached\n");
    // One request and one answer. Read low byte first, 00 E8 76 48 17 is 0x174876E800 =
    // 100000000000 mHz, 10 27 is 0x2710 = 10000 uW, and F2 is 242: the frequency, power and flags
    // that the JSON below prints.
    EXPECT_EQ(status.wire, (QStringList{"> " + StatusRequest, "< 00 00 E8 76 48 17 10 27 F2"}));

    const Outcome json = ctl.run({"status", "--json"});
    EXPECT_EQ(json.exitCode, ExitOk);
    EXPECT_EQ(json.out, "{\"frequency_mHz\":100000000000,\"power_uW\":10000,\"power_dBm\":10.00,"
                        "\"flags\":242,\"external_clock\":false,\"power_supply\":true,"
                        "\"ack\":false,\"front_panel\":false,\"pll_active\":true,"
                        "\"charge_pump_uA\":150,\"correction_active\":true}\n");
}

// Left out, power, clock and control stay as the generator reports them: the status is
// asked first.
TEST(DdsCtlProcess, SetKeepsWhatIsLeftOut) {
    DdsCtl ctl;
    const Outcome run = ctl.run({"set", "12.5MHz"});
    EXPECT_EQ(run.exitCode, ExitOk) << run.err.toStdString();
    // The output report comes last, after the two settings reports. In it 00 DD 0E E9 02 is
    // 0x02E90EDD00 = 12500000000 mHz, the new 12.5 MHz, and 10 27 is the 10000 uW taken over
    // unchanged from the answer two lines earlier.
    EXPECT_EQ(run.wire, (QStringList{"> " + StatusRequest, "< 00 00 E8 76 48 17 10 27 F2",
                                     "> 00 32 00 00 00 00 00 00 00", "> 00 12 01 00 00 00 00 00 00",
                                     "> 00 20 00 DD 0E E9 02 10 27"}));
}

// The message names the serials that are attached, so the user can correct the option. Nothing is
// opened in place of the generator asked for, hence the empty wire.
TEST(DdsCtlProcess, NoGeneratorWithThatSerial) {
    DdsCtl ctl;
    const Outcome run = ctl.run({"--serial", "NOPE", "status"});
    EXPECT_EQ(run.exitCode, ExitNoGenerator);
    EXPECT_EQ(run.err, "dds-ctl: no generator with serial 'NOPE' (attached: SIM-0001)\n");
    EXPECT_EQ(run.wire, QStringList());
}

// Waits until a running program has logged a line with this prefix, reading the whole log again
// every 10 ms, and returns false after the timeout. Notes never match, since the lines come from
// wire(). It depends on the program writing its log as it goes and not only at its end.
bool waitForLine(const QString &log, const QString &prefix, int timeoutMs = 10'000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        for (const QString &line : DdsCtl::wire(log)) {
            if (line.startsWith(prefix))
                return true;
        }
        QThread::msleep(10);
    }
    return false;
}

// Two programs, one generator: the second says who holds it and exits 1; once the first
// has ended, the generator is free again. (Each --simulate run models the generator SIM-0001.)
TEST(DdsCtlProcess, OneProgramPerGenerator) {
    DdsCtl ctl;
    // The holder's log has a name of its own because this process goes through start(), and the
    // test must read the log while the sweep is still running.
    const QString log = ctl.path("holder.log");
    const auto holder =
        ctl.start({"sweep", "1", "1", "150", "--interval", "50", "--power", "0"}, log);
    // The first report on the wire shows that the holder has its generator. Without this wait the
    // second program could be quicker and take the generator itself.
    ASSERT_TRUE(waitForLine(log, ">"));

    // Both processes get the same runtime directory from ctl, and so meet at the same lock. With
    // every setting spelled out the command needs nothing from the generator beforehand, yet it
    // must still be refused.
    const Outcome second =
        ctl.run({"set", "10", "0", "--clock", "internal", "--control", "software"});
    EXPECT_EQ(second.exitCode, ExitNoGenerator);
    // The pid must be that of the process holding the generator, so that the user can find it.
    EXPECT_EQ(second.err,
              QStringLiteral("dds-ctl: generator SIM-0001 is in use by dds-ctl (pid %1)\n")
                  .arg(holder->processId()));
    EXPECT_EQ(second.wire, QStringList());

    ::kill(static_cast<pid_t>(holder->processId()), SIGINT);
    // Waiting for the holder's end before the next run matters: only then is the generator certain
    // to be free for it.
    EXPECT_EQ(ctl.finish(*holder, log).exitCode, ExitOk);
    EXPECT_EQ(ctl.run({"status"}).exitCode, ExitOk);
}

// A bench of two generators, the first held by another program: without --serial dds-ctl
// takes the first one found or none, so it says who holds that one and drives neither; it
// drives the second when told its serial; list says which one is held, and by whom.
TEST(DdsCtlProcess, NeverAGeneratorItDidNotName) {
    DdsCtl ctl;
    // Makes --simulate offer two generators instead of one. The holder is started without it and
    // has only SIM-0001, which the runs on the bench must nevertheless recognise as held.
    const QStringList bench{"DDS_SIMULATE_SERIALS=SIM-0001,SIM-0002"};
    const QString log = ctl.path("holder.log");
    const auto holder =
        ctl.start({"sweep", "1", "1", "150", "--interval", "50", "--power", "0"}, log);
    ASSERT_TRUE(waitForLine(log, ">"));
    const QString held = QStringLiteral("dds-ctl (pid %1)").arg(holder->processId());

    const QStringList set{"set", "12.5MHz", "5dBm"};
    // A command that writes and one that only reads are both refused: asking for the status needs
    // the generator just as much as setting it does.
    for (const QStringList &arguments : {set, QStringList{"status"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome refused = ctl.run(arguments, bench);
        EXPECT_EQ(refused.exitCode, ExitNoGenerator);
        EXPECT_EQ(refused.err, "dds-ctl: generator SIM-0001 is in use by " + held + "\n");
        EXPECT_EQ(refused.opened, QStringList()); // neither generator was even opened
        EXPECT_EQ(refused.wire, QStringList());
    }

    const Outcome second = ctl.run(QStringList{"--serial", "SIM-0002"} + set, bench);
    EXPECT_EQ(second.exitCode, ExitOk) << second.err.toStdString();
    // The path is checked besides the bytes, because identical reports could equally have gone to
    // the wrong generator.
    EXPECT_EQ(second.opened, QStringList{"sim:2"});
    // What is left out stays as the generator reports it (SetKeepsWhatIsLeftOut).
    EXPECT_EQ(sent(second), (QStringList{"00 32 00 00 00 00 00 00 00", "00 12 01 00 00 00 00 00 00",
                                         "00 20 00 DD 0E E9 02 5A 0C"}));

    const QString first = "sim:1\tSIM-0001\tVer=0.1.0.0\tSimulated\tDDS generator (simulated)";
    const QString other = "sim:2\tSIM-0002\tVer=0.1.0.0\tSimulated\tDDS generator (simulated)";
    const Outcome list = ctl.run({"list"}, bench);
    EXPECT_EQ(list.exitCode, ExitOk);
    EXPECT_EQ(list.out, first + "\tin use by " + held + "\n" + other + "\n");
    const Outcome json = ctl.run({"list", "--json"}, bench);
    EXPECT_EQ(json.exitCode, ExitOk);
    // Parsed here, while the list of one generator is compared as text, because only held_by
    // matters at this point.
    const QJsonArray listed = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(listed.size(), 2) << json.out.toStdString();
    EXPECT_EQ(listed[0].toObject().value("held_by"), QJsonValue(held));
    // A default QJsonValue is null, whereas a missing key reads as undefined, and the two are not
    // equal. The entry must therefore contain held_by even for a free generator.
    EXPECT_EQ(listed[1].toObject().value("held_by"), QJsonValue());
    // Listing took no lock: the holder still has it, and the second is still free.
    EXPECT_EQ(ctl.run({"--serial", "SIM-0002", "status"}, bench).exitCode, ExitOk);
    EXPECT_EQ(holder->state(), QProcess::Running);

    ::kill(static_cast<pid_t>(holder->processId()), SIGINT);
    EXPECT_EQ(ctl.finish(*holder, log).exitCode, ExitOk);
    // With the holder gone the "in use by" column disappears again, and nothing of the old lock
    // may be left in the list.
    EXPECT_EQ(ctl.run({"list"}, bench).out, first + "\n" + other + "\n");
    const Outcome freed = ctl.run({"status"}, bench);
    EXPECT_EQ(freed.exitCode, ExitOk) << freed.err.toStdString();
    EXPECT_EQ(freed.opened, QStringList{"sim:1"});
}

// Ctrl-C is the sweep's Stop: a clean end with exit code 0, and what was sent are the page's
// points from its start.
TEST(DdsCtlProcess, CtrlCStopsTheSweep) {
    DdsCtl ctl;
    const QString log = ctl.path("sweep.log");
    // Neither --once nor --count is given, so this sweep has no end of its own and only the signal
    // can stop it.
    const auto sweep =
        ctl.start({"sweep", "1", "0.5", "3", "--interval", "50", "--power", "-25"}, log);
    ASSERT_TRUE(waitForLine(log, ">"));
    // At 50 ms a point this leaves time for about four more after the first. The check below asks
    // for three in all, which leaves room for a slow machine.
    QThread::msleep(200);
    ::kill(static_cast<pid_t>(sweep->processId()), SIGINT);
    QElapsedTimer clock;
    clock.start();
    const Outcome run = ctl.finish(*sweep, log, 10000);
    EXPECT_LT(clock.elapsed(), 5000); // generous: a loaded machine
    EXPECT_EQ(run.exitCode, ExitOk);
    EXPECT_EQ(run.err, "");
    const QStringList points = sent(run);
    ASSERT_GE(points.size(), 3);
    // From 1 MHz in steps of 0.5 the cycle is 1, 1.5, 2 and 2.5 MHz; the stop value of 3 is not
    // one of its points. Frequencies are in mHz, so 1.5 MHz is 1'500'000'000, and -25 dBm is 3.16
    // uW, sent as 3.
    const QStringList cycle = expected({output(1 * MHz, 3), output(1'500'000'000, 3),
                                        output(2 * MHz, 3), output(2'500'000'000, 3)});
    EXPECT_EQ(points.first(), cycle.first());
    // Only membership is checked after the first point, since a busy machine may skip points and
    // the cycle may have begun again.
    for (const QString &point : points)
        EXPECT_TRUE(cycle.contains(point)) << point.toStdString();

    // The closing note as the last line shows that the program released the generator in an
    // orderly way and wrote nothing after it.
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).trimmed().endsWith("# close sim:1"));
}

// One pass from 1 to 150 MHz at 20 ms takes about 3 seconds, so it is --for that ends this run.
// The elapsed time includes starting the program, which is why the lower limit is exact and the
// upper one wide.
TEST(DdsCtlProcess, SweepForAWhile) {
    DdsCtl ctl;
    QElapsedTimer clock;
    clock.start();
    const Outcome run =
        ctl.run({"sweep", "1", "1", "150", "--interval", "20", "--power", "0", "--for", "0.5s"});
    EXPECT_EQ(run.exitCode, ExitOk) << run.err.toStdString();
    EXPECT_GE(clock.elapsed(), 500);
    EXPECT_LT(clock.elapsed(), 5000);
    // 25 points at 20 ms; generous margins for a loaded machine.
    EXPECT_GE(sent(run).size(), 5);
    // Late timers can lose points but must not add any, so the upper limit stays close to the
    // calculated 25.
    EXPECT_LE(sent(run).size(), 27);
}

// Watches for a little over a second and then stops by Ctrl-C. The range of 2 to 5 lines leaves
// the exact polling rate open.
TEST(DdsCtlProcess, WatchPrintsALinePerReport) {
    DdsCtl ctl;
    const QString log = ctl.path("watch.log");
    const auto watch = ctl.start({"status", "--watch"}, log);
    // Waits for an answer, not a request, so that the time below starts with one report already
    // read.
    ASSERT_TRUE(waitForLine(log, "<"));
    QThread::msleep(1200);
    ::kill(static_cast<pid_t>(watch->processId()), SIGINT);
    const Outcome run = ctl.finish(*watch, log, 5000);
    EXPECT_EQ(run.exitCode, ExitOk);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_LE(lines.size(), 5);
    for (const QString &line : lines)
        EXPECT_TRUE(line.startsWith("Frequency: 100.0000000 MHz; Output power: 10.00 dBm; "))
            << line.toStdString();
    // One line per answer read.
    EXPECT_EQ(lines.size(), run.wire.filter(QRegularExpression("^<")).size());
}

// Qt sets the user's locale; dds-ctl reads and writes numbers with '.' all the same.
TEST(DdsCtlProcess, NumbersUseThePointInEveryLocale) {
    // In German the decimal sign is a comma. The same input and output are checked under that
    // locale, because a conversion that follows the locale would read or print different numbers.
    DdsCtl ctl;
    const QStringList german{"LC_ALL=de_DE.UTF-8"};
    const Outcome set =
        ctl.run({"set", "12.5MHz", "5", "--clock", "internal", "--control", "software"}, german);
    EXPECT_EQ(set.exitCode, ExitOk);
    // Index 2 is the output report, after the two settings reports. value() gives an empty string
    // when there are fewer, so a failed run fails the comparison instead of crashing the test. 5A
    // 0C is 0x0C5A = 3162 uW, which is 5 dBm.
    EXPECT_EQ(sent(set).value(2), "00 20 00 DD 0E E9 02 5A 0C");
    // The comma is refused even here, not read as 12.5 and not cut to 12.
    EXPECT_EQ(ctl.run({"set", "12,5"}, german).exitCode, ExitBadInput);
    EXPECT_TRUE(ctl.run({"status"}, german)
                    .out.startsWith("Frequency: 100.0000000 MHz\n"
                                    "Output power: 10.00 dBm\n"));
}

TEST(DdsCtlProcess, CorrectionFromCsv) {
    DdsCtl ctl;
    // A header and twelve rows, from 10 MHz with 100 uW up to 120 MHz with 1200 uW. A different
    // value in each row makes a swapped or shifted one visible.
    QByteArray table = "MHz,uW\n";
    for (int field = 1; field <= 12; ++field)
        table += QByteArray::number(field * 10) + "," + QByteArray::number(field * 100) + "\n";
    // Twelve values become thirteen reports, with the command numbers 37 to 49. Point 0 repeats
    // the first value: points 0 and 1 both carry 100, point 2 carries 200 and point 12 carries
    // 1200. The report that switches the correction off follows the table.
    const Reports reports = [] {
        Reports r;
        for (int point = 0; point < 13; ++point)
            r.push_back(dds::protocol::encodeCommand(static_cast<std::uint8_t>(37 + point), 0,
                                                     (point == 0 ? 1 : point) * 100));
        r.push_back(report(CorrectionOff));
        return r;
    }();

    QFile file(ctl.path("table.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(table);
    // The file has to be closed before dds-ctl starts, otherwise part of the table could still be
    // in this process's buffer.
    file.close();
    const Outcome fromFile = ctl.run({"correction", "--csv", file.fileName(), "--off"});
    EXPECT_EQ(fromFile.exitCode, ExitOk) << fromFile.err.toStdString();
    EXPECT_EQ(sent(fromFile), expected(reports));

    // The options come in the other order this time, and the table arrives on standard input under
    // the name "-".
    const Outcome fromStdin = ctl.run({"correction", "--off", "--csv", "-"}, {}, table);
    EXPECT_EQ(fromStdin.exitCode, ExitOk) << fromStdin.err.toStdString();
    EXPECT_EQ(sent(fromStdin), expected(reports));
}

// Writes a test file into ctl's directory and returns its full path. The QFile is closed, and so
// flushed, when the function returns, so the file can be handed to a program straight away.
QString writeFile(const DdsCtl &ctl, const QString &name, const QByteArray &content) {
    QFile file(ctl.path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
}

// Milliseconds between the output reports written, from the wire log's times.
QList<int> gapsBetweenPoints(const QString &log) {
    // Only lines beginning with "> 00 20" count, which leaves out status requests and other
    // settings. A missing log gives an empty list.
    QFile file(log);
    QList<int> times;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
            if (line.section(' ', 1).startsWith("> 00 20"))
                times << line.section(' ', 0, 0).toInt();
        }
    }
    QList<int> gaps;
    // Each gap belongs to the earlier of two points, so gaps[0] is the dwell of the first row.
    // Three points give two gaps; none or one give an empty list.
    for (qsizetype i = 1; i < times.size(); ++i)
        gaps << times[i] - times[i - 1];
    return gaps;
}

// A list sweep with an end stops by itself once its last point is written: every row once,
// in order, each after the dwell of the one before; nothing on stdout, which is no terminal.
TEST(DdsCtlProcess, ListSweepRunsItsRows) {
    DdsCtl ctl;
    // The second row has no dwell and takes --interval instead. Its half hertz checks that
    // fractions survive: 100000000.5 Hz is 100000000500 mHz.
    const QString list = writeFile(ctl, "list.csv",
                                   "frequency_Hz,power_dBm,dwell_ms\n"
                                   "12500000,5,150\n"
                                   "100000000.5,0\n"
                                   "1000000,-25,20\n");
    // The powers are 5, 0 and -25 dBm in uW: 3162, 1000 and 3.
    const Reports rows{output(12'500'000'000, 3162), output(100'000'000'500, 1000),
                       output(1 * MHz, 3)};

    // Uses start() with a named log because the gaps are worked out from the log's times, which an
    // Outcome no longer has.
    const QString log = ctl.path("list.log");
    const auto once = ctl.start({"sweep", "--list", list, "--once", "--interval", "30"}, log);
    const Outcome run = ctl.finish(*once, log);
    EXPECT_EQ(run.exitCode, ExitOk) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(sent(run), expected(rows));
    const QList<int> gaps = gapsBetweenPoints(log);
    ASSERT_EQ(gaps.size(), 2);
    // Times of writing: a point written late shortens the gap after it, so margins.
    EXPECT_GE(gaps[0], 100); // the row's own 150 ms, not --interval
    EXPECT_GE(gaps[1], 10);  // --interval's 30 ms

    // Up and back down, twice, ending where it began.
    const Outcome triangle =
        ctl.run({"sweep", "--list", list, "--interval", "50", "--triangle", "--runs", "2"});
    EXPECT_EQ(triangle.exitCode, ExitOk) << triangle.err.toStdString();
    // Each run takes four steps, 2 3 2 1, after the first point, so two runs give 1 + 2 * 4 = 9
    // reports. The turning points are not doubled: the third row comes once at each top, and the
    // first row once between the runs.
    EXPECT_EQ(sent(triangle), expected({rows[0], rows[1], rows[2], rows[1], rows[0], rows[1],
                                        rows[2], rows[1], rows[0]}));
}

// A sweep refused for any of its points sends nothing: one line naming the row or point,
// exit code 2.
TEST(DdsCtlProcess, RefusedSweepSendsNothing) {
    DdsCtl ctl;
    QByteArray tooMany = "frequency_Hz,power_dBm\n";
    for (int row = 0; row < 10'001; ++row)
        tooMany += "1000000,0,10\n";
    QFile huge(ctl.path("huge.csv"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // 1 GiB is far above the 1048576 bytes allowed. The size alone must lead to the refusal,
    // without the program reading the file first.
    ASSERT_TRUE(huge.resize(qint64{1} << 30)); // sparse: no disk space used
    huge.close();

    const std::pair<QByteArray, QString> files[] = {
        {"1000000,0,10\n2000000\n",
         "line 2: expected 2 or 3 columns (frequency_Hz,power_dBm[,dwell_ms]), got 1"},
        {"frequency_Hz,power_dBm\n1000000,zero\n", "line 2: power 'zero' is not a number (dBm)"},
        {"1000000,0\n# next\n250000000,0\n",
         "line 3: frequency '250000000' not in 1000000 to 200000000 Hz"},
        {"", ": no points (rows of frequency_Hz,power_dBm[,dwell_ms])"},
        {tooMany, "line 10002: more than 10000 points"},
    };
    int n = 0;
    for (const auto &[content, message] : files) {
        const QString file = writeFile(ctl, QStringLiteral("bad%1.csv").arg(++n), content);
        SCOPED_TRACE(message.toStdString());
        const Outcome run = ctl.run({"sweep", "--list", file, "--interval", "10", "--once"});
        EXPECT_EQ(run.exitCode, ExitBadInput);
        // A message about a line follows the file name after a space, while one about the whole
        // file begins with ':' and joins it directly.
        const QString where = message.startsWith(':') ? file : file + " ";
        EXPECT_EQ(run.err, "dds-ctl: sweep: " + where + message + "\n");
        EXPECT_EQ(run.wire, QStringList());
    }

    // The points are calculated before any is sent. From 1 to 250 MHz in three points gives 1,
    // 125.5 and 250, so only the third is out of range, and still the two good ones must not go
    // out.
    const Refusal others[] = {
        {{"sweep", "--list", huge.fileName(), "--interval", "10"},
         "dds-ctl: sweep: " + huge.fileName() +
             " is larger than 1048576 bytes, more than a list of 10000 points needs\n"},
        {{"sweep", "1", "250", "--points", "3", "--interval", "10", "--power", "0"},
         "dds-ctl: sweep: point 3: frequency 250 MHz not in 1 to 200 MHz\n"},
        {{"sweep", "--level", "-30", "0", "1", "--freq", "100MHz", "--interval", "10"},
         "dds-ctl: sweep: point 1: power -30 dBm not in -25 to 10 dBm\n"},
    };
    for (const Refusal &c : others) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome run = ctl.run(c.arguments);
        EXPECT_EQ(run.exitCode, ExitBadInput);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.wire, QStringList());
    }
}

TEST(DdsCtlProcess, HelpAndVersion) {
    DdsCtl ctl;
    const Outcome help = ctl.run({"--help"});
    EXPECT_EQ(help.exitCode, ExitOk);
    // The pattern wants a line start, two spaces, the name and another space. "set" therefore
    // needs an entry of its own and is not found inside "setup-template".
    for (const char *command : {"list", "status", "set", "sweep", "presets", "correction", "pll",
                                "apply", "setup-template"})
        EXPECT_TRUE(help.out.contains(QStringLiteral("\n  %1 ").arg(command))) << command;
    const Outcome setHelp = ctl.run({"set", "--help"});
    EXPECT_EQ(setHelp.exitCode, ExitOk);
    EXPECT_TRUE(setHelp.out.contains("set FREQ [POWER]"));
    const Outcome version = ctl.run({"--version"});
    EXPECT_EQ(version.exitCode, ExitOk);
    EXPECT_TRUE(version.out.startsWith("dds-ctl ")) << version.out.toStdString();
    // Called with no command, dds-ctl shows its command list on stderr and reports bad input,
    // unlike --help, which prints to stdout and succeeds.
    const Outcome nothing = ctl.run({});
    EXPECT_EQ(nothing.exitCode, ExitBadInput);
    EXPECT_TRUE(nothing.err.contains("Commands:"));
}

// A correction table refused from its file names the row, through dds-ctl as through the
// window's loading of it, and nothing is sent.
TEST(DdsCtlProcess, RefusedCorrectionCsvSendsNothing) {
    DdsCtl ctl;
    QByteArray rows = "frequency_MHz,value_uW\n";
    for (int field = 1; field <= 12; ++field)
        rows += QByteArray::number(field * 10) + "," +
                (field == 5 ? QByteArray("20000") : QByteArray::number(field * 100)) + "\n";
    const QString outOfRange = writeFile(ctl, "range.csv", rows);
    // One long comment line without a newline. It holds no bad value, so the length itself has to
    // be the reason given.
    const QString tooLong = writeFile(ctl, "long.csv", QByteArray(70'000, '#'));
    // The last case pairs the bad file with values on the command line. The message is about the
    // pair, so that conflict has to be found before the file's contents are judged.
    const Refusal cases[] = {
        {{"correction", "--csv", outOfRange},
         "dds-ctl: correction: " + outOfRange +
             " line 6 value '20000' is out of range (allowed: 0 to 10000 uW)\n"},
        {{"correction", "--csv", tooLong},
         "dds-ctl: correction: " + tooLong + " is too long for a table of 12 rows\n"},
        {{"correction", "--csv", outOfRange, "1", "2"},
         "dds-ctl: correction: give the twelve values or --csv FILE, not both\n"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome run = ctl.run(c.arguments);
        EXPECT_EQ(run.exitCode, ExitBadInput);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.wire, QStringList());
    }
}

// Looks a case up by its name and returns a reference into the vector, which must therefore
// outlive the result. An unknown name is recorded as a failure and the first case is returned so
// that the test can go on; the vector must not be empty.
template <typename Case> const Case &named(const std::vector<Case> &cases, std::string_view name) {
    for (const Case &c : cases) {
        if (c.name == name)
            return c;
    }
    ADD_FAILURE() << "no case " << name;
    return cases.front();
}

// The text goes in as it is, without escaping. It suits numbers and other plain texts that contain
// no quote or backslash.
QByteArray quoted(const std::string &text) {
    return '"' + QByteArray::fromStdString(text) + '"';
}

// The pages of a setup file (src/setup/README.md), from the pages' inputs.
struct SetupPages {
    // The order of the members matters, because a test fills them by position: manual, presets,
    // correction, pll, sweep. A page left unset is missing from the file altogether, not written
    // as an empty one.
    std::optional<dds::control::ManualInputs> manual;
    std::optional<dds::control::PresetsInputs> presets;
    std::optional<dds::control::CorrectionInputs> correction;
    std::optional<dds::control::PllInputs> pll;
    QByteArray sweep; // the sweep page's JSON object, as it stands
};

// Builds the file as text and not through Qt's JSON classes, so the sweep page can be any literal
// a test wants. The pages are written in another order than apply sends them, which lets the apply
// tests show that the order in the file does not count.
QByteArray setupFile(const SetupPages &pages) {
    QByteArrayList parts{R"("format": "dds-panel setup", "version": 1)"};
    if (const auto &m = pages.manual) {
        const char *units[] = {"Hz", "kHz", "MHz"};
        // unitItem is used as an index without a check, so the inputs must have a unit selected;
        // windowRows() treats a negative item as Hz, but this function does not.
        parts << R"("manual": {"frequency": )" + quoted(m->frequency) + R"(, "unit": ")" +
                     units[m->unitItem] + R"(", "power": )" + quoted(m->power) + R"(, "clock": ")" +
                     (m->clockSourceItem == External ? "external" : "internal") +
                     R"(", "control": ")" + (m->controlItem == FrontPanel ? "panel" : "software") +
                     R"("})";
    }
    if (!pages.sweep.isEmpty())
        parts << R"("sweep": )" + pages.sweep;
    if (const auto &p = pages.presets) {
        // The presets become an array, and their position in it is what tells them apart.
        QByteArrayList presets;
        for (const auto &preset : p->presets)
            presets << R"({"frequency": )" + quoted(preset.frequency) + R"(, "power": )" +
                           quoted(preset.power) + "}";
        parts << R"("presets": [)" + presets.join(", ") + "]";
    }
    if (const auto &c = pages.correction) {
        QByteArrayList values;
        for (const std::string &value : c->values)
            values << quoted(value);
        parts << R"("correction": {"values": [)" + values.join(", ") + R"(], "state": ")" +
                     (c->correctionOn ? "on" : "off") + R"("})";
    }
    if (const auto &p = pages.pll) {
        const char *pumps[] = {"75", "100", "125", "150"};
        // The same rule as in windowRows(): item 0 is "off", otherwise the factor is the item plus
        // 3, so item 2 is written as "5". pumpItem must lie between 0 and 3.
        const QByteArray multiplier =
            p->multiplierItem == 0 ? QByteArray("off") : QByteArray::number(p->multiplierItem + 3);
        parts << R"("pll": {"multiplier": ")" + multiplier + R"(", "pump": ")" +
                     pumps[p->pumpItem] + R"(", "fs": ")" +
                     (p->sampleClockItem == 1 ? "320" : "400") + R"("})";
    }
    // Joining the parts puts commas only between pages, so a file with a single page is valid JSON
    // too.
    return "{\n" + parts.join(",\n") + "\n}\n";
}

// The PLL setting goes out first and the sample clock second, which is the order the expected
// lists are compared in.
Reports pllReports(const PllCase &c) {
    return {report(c.pll), report(c.sampleClock)};
}

// The left operand is a copy, so chains such as a + b + c leave the case tables untouched. The
// order of the terms is the order of sending.
Reports operator+(Reports first, const Reports &second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Every page of a file, in the documented order (PLL, correction, presets, manual), each
// with the reports its page sends for the same inputs; the sweep page is not started.
TEST(DdsCtlProcess, ApplySendsThePagesInOrder) {
    DdsCtl ctl;
    const ManualCase &manual = named(manualCases(), "2500.5 kHz");
    const PllCase &pll = named(pllCases(), "20 x, 125 uA, 320 MHz");
    const CorrectionCase &correction = named(correctionCases(), "zero and minus zero");
    // Presets 1 to 3 of one case and the 200 MHz preset of another, all taken as typed.
    PresetsCase presets = named(presetsCases(), "extended precision");
    const PresetsCase &bounds = named(presetsCases(), "bounds and fractions");
    // Inputs and expected report are exchanged together. Changing only one would make the file and
    // the expected bytes disagree at the fourth preset.
    presets.inputs.presets[3] = bounds.inputs.presets[0];
    presets.sent[3] = bounds.sent[0];

    // The file includes a sweep page, yet no sweep points appear in the expected list: without
    // --start-sweep the page is read but not run.
    const QString file =
        writeFile(ctl, "bench.json",
                  setupFile({manual.inputs, presets.inputs, correction.inputs, pll.inputs,
                             R"({"time": "10", "power": "0", "start": "1", "step": "1",
                                 "stop": "150"})"}));
    const Outcome run = ctl.run({"apply", file});
    EXPECT_EQ(run.exitCode, ExitOk) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(sent(run), expected(pllReports(pll) + correctionReports(correction) +
                                  presetsReports(presets) + manual.reports));

    // A file of some pages sends those only, still in the order.
    SetupPages some;
    // Only two pages are set, and the expected list has no reports for the absent ones, not even
    // default values.
    some.manual = manual.inputs;
    some.pll = pll.inputs;
    const Outcome part = ctl.run({"apply", writeFile(ctl, "part.json", setupFile(some))});
    EXPECT_EQ(part.exitCode, ExitOk) << part.err.toStdString();
    EXPECT_EQ(sent(part), expected(pllReports(pll) + manual.reports));
}

// setup-template needs no generator, and what it prints sends the window's initial pages,
// read from a file or from standard input.
TEST(DdsCtlProcess, SetupTemplateRoundTrip) {
    DdsCtl ctl;
    // With this serial a command that needs a generator ends with exit code 1. Success here shows
    // that setup-template does not look for one.
    const Outcome printed = ctl.run({"--serial", "NOPE", "setup-template"});
    EXPECT_EQ(printed.exitCode, ExitOk) << printed.err.toStdString();
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(printed.wire, QStringList());
    EXPECT_TRUE(printed.out.startsWith("{\n    \"format\": \"dds-panel setup\",\n"))
        << printed.out.toStdString();

    // The initial pages put together from the case tables, in apply's order. The manual page is a
    // default ManualInputs, which stands for 100 MHz and 10'000 uW, that is 10 dBm.
    const Reports initial =
        pllReports(named(pllCases(), "initial: 5 x, 150 uA, 400 MHz")) +
        correctionReports(named(correctionCases(), "initial texts, correction on")) +
        presetsReports(named(presetsCases(), "initial texts")) +
        manualReports(dds::control::ManualInputs{}, 100 * MHz, 10'000);
    const QString file = writeFile(ctl, "template.json", printed.out.toUtf8());
    const std::pair<QStringList, QByteArray> ways[] = {
        {{"apply", file}, {}},
        {{"apply", "-"}, printed.out.toUtf8()},
    };
    for (const auto &[arguments, input] : ways) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome run = ctl.run(arguments, {}, input);
        EXPECT_EQ(run.exitCode, ExitOk) << run.err.toStdString();
        EXPECT_EQ(sent(run), expected(initial));
    }
}

// A file refused for any reason: exit code 2, one line, nothing on the wire.
TEST(DdsCtlProcess, ApplyRefusesAndSendsNothing) {
    DdsCtl ctl;
    const QByteArray template_ = ctl.run({"setup-template"}).out.toUtf8();
    // The edits below search the template for exact text. If its layout or first values change,
    // this stops the test here instead of letting later cases fail for an unclear reason.
    ASSERT_TRUE(template_.contains(R"("frequency": "100",)"));
    // Works on a fresh copy and replaces the first match only, so each case differs from the valid
    // template in one place. A search text that is not found counts as a failure.
    const auto edited = [&](const char *from, const char *to) {
        QByteArray text = template_;
        const qsizetype at = text.indexOf(from);
        EXPECT_GE(at, 0) << from;
        return text.replace(at, qstrlen(from), to);
    };
    // This file is valid by itself; only with --start-sweep is it refused. It needs a sweep page
    // too, or the refusal would be about the missing page and not about the control setting.
    SetupPages frontPanel;
    frontPanel.manual = dds::control::ManualInputs{};
    frontPanel.manual->controlItem = FrontPanel;
    frontPanel.sweep = R"({"time": "10", "power": "0", "start": "1", "step": "1", "stop": "150"})";
    SetupPages noSweep;
    noSweep.pll = dds::control::PllInputs{};

    const QString prefix = "dds-ctl: apply: ";
    const QString missing = ctl.path("missing.json");
    // Each case holds the file's content, extra options and the message after the common prefix.
    // The contents range from a value out of range to a file that is cut short or empty.
    const std::tuple<QByteArray, QStringList, QString> cases[] = {
        {edited(R"("frequency": "100",)", R"("frequency": "300",)"),
         {},
         "setup: manual frequency '300' with MHz is out of range (allowed: 1 to 200 MHz)"},
        {edited(R"("clock": "internal",)", R"("clock": "internal", "foo": "1",)"),
         {},
         "setup: unknown key 'foo' in 'manual' (a newer file?)"},
        {edited(R"("version": 1)", R"("version": 2)"), {}, "setup: version 2 is not supported"},
        {"{\n", {}, "setup: not JSON at line 2: the file ends early (cut short?)"},
        {"", {}, "setup: the file is empty"},
        {setupFile(frontPanel),
         {"--start-sweep"},
         "--start-sweep: the setup's manual page gives control to the generator's front panel, "
         "under which the sweep does not start"},
        {setupFile(noSweep), {"--start-sweep"}, "--start-sweep: the setup has no sweep page"},
    };
    int n = 0;
    for (const auto &[content, options, message] : cases) {
        SCOPED_TRACE(message.toStdString());
        const QString file = writeFile(ctl, QStringLiteral("bad%1.json").arg(++n), content);
        // Every file is tried by name and through standard input. The messages do not mention the
        // path, so both ways must give the same text.
        for (const auto &[arguments, input] :
             {std::pair{QStringList{"apply", file} + options, QByteArray()},
              std::pair{QStringList{"apply", "-"} + options, content}}) {
            const Outcome run = ctl.run(arguments, {}, input);
            EXPECT_EQ(run.exitCode, ExitBadInput);
            EXPECT_EQ(run.err, prefix + message + "\n");
            EXPECT_EQ(run.wire, QStringList());
        }
    }

    // Here the path is part of the message, since there is no content that a complaint could be
    // about.
    const Outcome none = ctl.run({"apply", missing});
    EXPECT_EQ(none.exitCode, ExitBadInput);
    EXPECT_EQ(none.err, prefix + "setup: cannot read " + missing + ": No such file or directory\n");
    EXPECT_EQ(none.wire, QStringList());
}

// --start-sweep: after the pages, a sweep with runs to its end, the page's own until Ctrl-C.
TEST(DdsCtlProcess, ApplyStartsTheSweepAfterThePages) {
    DdsCtl ctl;
    const PllCase &pll = named(pllCases(), "320 MHz");
    SetupPages pages;
    pages.pll = pll.inputs;
    // The plan is a list of two rows run as a triangle, twice. It has an end, so apply finishes
    // without a signal.
    pages.sweep = R"({"time": "20", "power": "-25", "start": "1", "step": "0.5", "stop": "3",
        "plan": {"kind": "list", "list": [{"frequency": "10", "power": "0", "dwell": "50"},
                                          {"frequency": "20.5", "power": "-3"}],
                 "shape": "triangle", "direction": "up", "runs": "2"}})";
    // 20.5 MHz is 20'500'000'000 mHz and -3 dBm is 501 uW. Two rows as a triangle, run twice, give
    // 1 2 1 2 1: five points, with the shared turning points sent once.
    const OutputReport row1 = output(10 * MHz, 1000), row2 = output(20'500'000'000, 501);
    const Outcome list =
        ctl.run({"apply", writeFile(ctl, "list.json", setupFile(pages)), "--start-sweep"});
    EXPECT_EQ(list.exitCode, ExitOk) << list.err.toStdString();
    EXPECT_EQ(list.out, "");
    EXPECT_EQ(sent(list), expected(pllReports(pll) + Reports{row1, row2, row1, row2, row1}));

    // Without a plan the page's own sweep from start to stop is used, and it goes on until it is
    // interrupted.
    pages.sweep = R"({"time": "10", "power": "-25", "start": "1", "step": "0.5", "stop": "3"})";
    const QString log = ctl.path("own.log");
    const auto own =
        ctl.start({"apply", writeFile(ctl, "own.json", setupFile(pages)), "--start-sweep"}, log);
    // The PLL reports go out first, so waiting for just ">" could end before the sweep has begun.
    // The prefix of an output report shows that its first point is written.
    ASSERT_TRUE(waitForLine(log, "> 00 20"));
    QThread::msleep(100);
    ::kill(static_cast<pid_t>(own->processId()), SIGINT);
    const Outcome run = ctl.finish(*own, log, 10'000);
    EXPECT_EQ(run.exitCode, ExitOk);
    EXPECT_EQ(run.err, "");
    const QStringList reports = sent(run);
    const QStringList pllSent = expected(pllReports(pll));
    // Both PLL reports and at least two points must be there before the list is divided; otherwise
    // points.first() below could be called on an empty list.
    ASSERT_GE(reports.size(), pllSent.size() + 2);
    EXPECT_EQ(reports.mid(0, pllSent.size()), pllSent);
    const QStringList points = reports.mid(pllSent.size());
    const QStringList cycle = expected({output(1 * MHz, 3), output(1'500'000'000, 3),
                                        output(2 * MHz, 3), output(2'500'000'000, 3)});
    EXPECT_EQ(points.first(), cycle.first());
    for (const QString &point : points)
        EXPECT_TRUE(cycle.contains(point)) << point.toStdString();
}

// `dds-ctl serve --simulate` on a free loopback port, with its wire log, until destroyed
// (Ctrl-C, as a user stops it). A user of its own: its simulated generator is not the one
// the local runs take.
class Server {
public:
    // Port 0 lets the system choose a free port, so servers of tests running side by side do not
    // collide. The chosen port is then read from the line the server prints on stderr, and this
    // constructor returns only when that line has arrived or 10 seconds have passed.
    Server() : log_(own_.path("serve.log")) {
        process_ = own_.start({"serve", "--port", "0"}, log_);
        QElapsedTimer clock;
        clock.start();
        QByteArray said;
        // Output can arrive in pieces, so it is collected until a newline shows that the line is
        // complete. Matching earlier could find only part of the port number.
        while (!said.contains('\n') && clock.elapsed() < 10'000) {
            process_->waitForReadyRead(100);
            said += process_->readAllStandardError();
        }
        const QRegularExpressionMatch match =
            QRegularExpression(" port (\\d+) ").match(QString::fromUtf8(said));
        // Without a match the captured port is empty; the failure recorded here, with the server's
        // own words, explains the connection errors that follow.
        EXPECT_TRUE(match.hasMatch()) << said.toStdString();
        address_ = "127.0.0.1:" + match.captured(1);
    }
    // Asks for a clean end first and kills the process only if it has not finished within 10
    // seconds, so no server stays behind after a failed test.
    ~Server() {
        ::kill(static_cast<pid_t>(process_->processId()), SIGINT);
        if (!process_->waitForFinished(10'000))
            process_->kill();
    }

    const QString &address() const { return address_; }

    // The reports written since the last call, status requests left out.
    QStringList newReports() {
        // Wraps the log's lines in an Outcome only to reuse the filter in sent(). A test calls
        // this after its client has ended, and so sees what that one command caused.
        Outcome all;
        all.wire = DdsCtl::wire(log_);
        const QStringList reports = sent(all);
        const QStringList fresh = reports.mid(seen_);
        // Counts filtered reports, not log lines, so it fits the list that sent() returns next
        // time.
        seen_ = reports.size();
        return fresh;
    }

private:
    // Must stay the first member: log_ is built from its directory, and it must be destroyed after
    // process_, which still writes there. Its separate runtime directory is what lets the server
    // and a local run both hold SIM-0001.
    DdsCtl own_;
    QString log_;
    std::unique_ptr<QProcess> process_;
    QString address_;
    qsizetype seen_ = 0;
};

// A port on loopback where nothing listens any more: a server's, once it has ended.
QString unusedAddress() {
    // The result is copied before the local server is destroyed, so the reference that address()
    // returns is still valid at that moment.
    const Server ended;
    return ended.address();
}

// Every row of the window's case tables, set on a generator behind `dds-ctl serve`, reaches
// it as the same bytes, with the same output and exit code, as on one attached here.
TEST(DdsCtlRemote, SendsWhatTheLocalCommandSends) {
    DdsCtl ctl;
    Server server;
    // The sweeps first: a Set under front-panel control keeps the server's sweep from starting.
    std::vector<Row> rows = windowRows();
    // The stable form keeps the tables' order within the sweeps and within the rest, so a failing
    // row is found in the same place each time.
    std::stable_partition(rows.begin(), rows.end(),
                          [](const Row &row) { return row.arguments.first() == "sweep"; });
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name + ": " + row.arguments.join(' ').toStdString());
        // The local run supplies the expected values and starts with a new generator, while the
        // server's generator keeps the settings of earlier rows. The comparison holds because the
        // set rows spell out every setting.
        const Outcome local = ctl.run(row.arguments);
        const Outcome remote =
            ctl.runPlain(QStringList{"--connect", server.address()} + row.arguments);
        EXPECT_EQ(remote.exitCode, local.exitCode);
        EXPECT_EQ(remote.out, local.out);
        EXPECT_EQ(remote.err, "");
        EXPECT_EQ(server.newReports(), sent(local));
    }
}

// Each form with an end, then one until --for has passed: the server's settings left by a
// sweep before never change the next one. A level sweep, a list and a count go as the list
// of their points; a list longer than a line of other data gets through.
TEST(DdsCtlRemote, SweepsAsHere) {
    DdsCtl ctl;
    Server server;
    QByteArray rows = "frequency_Hz,power_dBm,dwell_ms\n12500000,5,150\n100000000.5,0\n";
    // 400 more rows, up to about 50.26 MHz and between -24.3 and 9.3 dBm, all within the limits.
    // Odd rows have a dwell of 10 ms, even ones leave it to --interval, so both kinds have to
    // cross the connection.
    for (int i = 0; i < 400; ++i)
        rows += QByteArray::number(1'000'000 + 123'457 * i) + ".001," +
                QByteArray::number(-24 + (i % 34)) + ".3" + (i % 2 ? ",10" : "") + "\n";
    const QString list = writeFile(ctl, "list.csv", rows);
    // Each entry has an end through --once, --runs or --count, so its reports can be compared in
    // full. The plain sweep from 1 to 150 MHz must remain the last entry, because the endless
    // sweep below is checked against the points of that one.
    const QStringList sweeps[] = {
        {"sweep", "--level", "-20", "5", "2.5", "--freq", "12.5MHz", "--interval", "10",
         "--triangle", "--runs", "2"},
        {"sweep", "--level", "10", "-25", "7", "--freq", "150000001Hz", "--interval", "10",
         "--down", "--once"},
        {"sweep", "--list", list, "--interval", "20", "--once"},
        {"sweep", "--list", list, "--interval", "10", "--down", "--count", "5"},
        {"sweep", "1", "0.5", "3", "--interval", "10", "--power", "-7.3", "--count", "9"},
        {"sweep", "1", "100", "--points", "3", "--log", "--interval", "10", "--power", "0",
         "--triangle", "--count", "7"},
        {"sweep", "1", "0.5", "3", "--interval", "10", "--power", "-25", "--runs", "2"},
        {"sweep", "1", "100", "--points", "3", "--log", "--interval", "10", "--power", "0",
         "--once"},
        {"sweep", "1", "2500kHz", "--points", "4", "--interval", "10", "--power", "5", "--once",
         "--triangle"},
        {"sweep", "1", "0.5", "3", "--interval", "10", "--power", "0", "--down", "--triangle",
         "--runs", "2"},
        {"sweep", "1", "1", "150", "--interval", "10", "--power", "0", "--once"},
    };
    for (const QStringList &arguments : sweeps) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome local = ctl.run(arguments);
        // Stops the test if the local run fails, since its reports would then be no measure for
        // the remote one.
        ASSERT_EQ(local.exitCode, ExitOk) << local.err.toStdString();
        const Outcome remote = ctl.runPlain(QStringList{"--connect", server.address()} + arguments);
        EXPECT_EQ(remote.exitCode, ExitOk) << remote.err.toStdString();
        EXPECT_EQ(remote.out, "");
        EXPECT_EQ(remote.err, "");
        EXPECT_EQ(server.newReports(), sent(local));
    }

    // The page's sweep until stopped: its points, from its first, at the server's pace.
    const QStringList once = sent(ctl.run(sweeps[std::size(sweeps) - 1]));
    const Outcome endless = ctl.runPlain({"--connect", server.address(), "sweep", "1", "1", "150",
                                          "--interval", "10", "--power", "0", "--for", "0.3"});
    EXPECT_EQ(endless.exitCode, ExitOk) << endless.err.toStdString();
    const QStringList points = server.newReports();
    // --for is short and the pace belongs to the server, so the number of points is open. Three
    // are enough to compare the beginning with that of a single pass.
    ASSERT_GE(points.size(), 3);
    EXPECT_EQ(points.mid(0, 3), once.mid(0, 3));
    for (const QString &point : points)
        EXPECT_TRUE(once.contains(point)) << point.toStdString();
}

// The status as printed here, and a set of the frequency alone keeps what the generator
// behind the server reports.
TEST(DdsCtlRemote, StatusAndSettingsLeftOut) {
    DdsCtl ctl;
    Server server;
    // The set comes last on purpose: it changes the server's generator, and a status after it
    // would no longer match that of a newly simulated local one.
    const QStringList runs[] = {{"status"}, {"status", "--json"}, {"set", "12.5MHz"}};
    for (const QStringList &arguments : runs) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome local = ctl.run(arguments);
        const Outcome remote = ctl.runPlain(QStringList{"--connect", server.address()} + arguments);
        EXPECT_EQ(remote.exitCode, ExitOk) << remote.err.toStdString();
        EXPECT_EQ(remote.out, local.out);
        EXPECT_EQ(remote.err, "");
        // For the two status commands both sides are empty, as status requests are filtered out;
        // only the set leaves reports to compare.
        EXPECT_EQ(server.newReports(), sent(local));
    }
}

// What the server refuses: exit code 2 with its error; what cannot be reached: 1; what the
// values or the options refuse here: 2 before any connection, as without --connect.
TEST(DdsCtlRemote, Refusals) {
    DdsCtl ctl;
    Server server;
    const QString at = server.address();
    const QString nowhere = unusedAddress();
    // Under front-panel control the server refuses a sweep, as the window's Start is disabled.
    ASSERT_EQ(ctl.runPlain({"--connect", at, "set", "10", "0", "--control", "panel"}).exitCode,
              ExitOk);
    // Throws away the reports of the set above, so that each case below can expect none.
    server.newReports();
    // Arguments, exit code and full message. The same bad frequency that fails locally is sent
    // towards an address where nothing listens, and must give 2 and not 1, which shows that the
    // value is checked before connecting. The count of 10001 is one above the limit.
    const std::tuple<QStringList, int, QString> cases[] = {
        {{"--connect", at, "sweep", "1", "1", "150", "--interval", "10", "--power", "0", "--once"},
         ExitBadInput,
         "dds-ctl: sweep: " + at + " refused it: -221,\"Settings conflict;front-panel control\"\n"},
        {{"--connect", nowhere, "status"},
         ExitNoGenerator,
         "dds-ctl: cannot connect to " + nowhere + ": Connection refused\n"},
        {{"--connect", nowhere, "set", "250MHz"},
         ExitBadInput,
         "dds-ctl: set: frequency '250MHz' is out of range (allowed: 1 to 200 MHz)\n"},
        {{"--connect", at, "sweep", "1", "1", "150", "--interval", "10", "--power", "0", "--count",
          "10001"},
         ExitBadInput,
         "dds-ctl: sweep: --count goes up to 10000 points with --connect\n"},
        {{"--connect", at, "list"},
         ExitBadInput,
         "dds-ctl: list: --connect does not apply to list\nTry 'dds-ctl list --help' for more "
         "information.\n"},
        {{"--connect", at, "--simulate", "status"},
         ExitBadInput,
         "dds-ctl: status: --connect and --simulate cannot be given together: the server chooses "
         "its generator\nTry 'dds-ctl status --help' for more information.\n"},
        {{"--connect", "127.0.0.1:70000", "status"},
         ExitBadInput,
         "dds-ctl: status: --connect '127.0.0.1:70000': '70000' is not a port number (allowed: 1 "
         "to 65535)\n"},
        {{"--connect", "fe80::1::2:5025", "status"},
         ExitBadInput,
         "dds-ctl: status: --connect 'fe80::1::2:5025': an IPv6 address with a port is written "
         "[ADDRESS]:PORT\n"},
        {{"--connect", "[::1", "status"},
         ExitBadInput,
         "dds-ctl: status: --connect '[::1': no ']' after the IPv6 address\n"},
    };
    for (const auto &[arguments, exitCode, err] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome run = ctl.runPlain(arguments);
        EXPECT_EQ(run.exitCode, exitCode);
        EXPECT_EQ(run.err, err);
        // Checked after every case, so a report slipping through is blamed on the command that
        // caused it.
        EXPECT_EQ(server.newReports(), QStringList());
    }
}

// A setup's pages, in apply's order, as the same bytes; its sweep is started here only.
TEST(DdsCtlRemote, ApplySendsThePagesAsHere) {
    DdsCtl ctl;
    Server server;
    // Filled from the case tables with a manual, a presets, a correction and a PLL page; the sweep
    // page is added only further down. The fourth preset comes from another case, and here only
    // its inputs are needed, since the expected bytes are taken from the local run.
    SetupPages pages;
    pages.manual = named(manualCases(), "150000000 Hz").inputs;
    pages.presets = named(presetsCases(), "extended precision").inputs;
    pages.presets->presets[3] = named(presetsCases(), "bounds and fractions").inputs.presets[0];
    pages.correction = named(correctionCases(), "zero and minus zero").inputs;
    pages.pll = named(pllCases(), "Disabled, 125 uA").inputs;
    SetupPages some;
    some.manual = named(manualCases(), "front panel").inputs;
    const QString files[] = {
        writeFile(ctl, "template.json", ctl.run({"setup-template"}).out.toUtf8()),
        writeFile(ctl, "pages.json", setupFile(pages)),
        writeFile(ctl, "some.json", setupFile(some)),
    };
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        // Runs locally first and must succeed; its reports are then the measure for the server's.
        const Outcome local = ctl.run({"apply", file});
        ASSERT_EQ(local.exitCode, ExitOk) << local.err.toStdString();
        const Outcome remote = ctl.runPlain({"--connect", server.address(), "apply", file});
        EXPECT_EQ(remote.exitCode, ExitOk) << remote.err.toStdString();
        EXPECT_EQ(remote.err, "");
        EXPECT_EQ(server.newReports(), sent(local));
    }

    // The sweep after the pages, as here.
    pages.sweep = R"({"time": "20", "power": "-25", "start": "1", "step": "0.5", "stop": "3",
        "plan": {"kind": "list", "list": [{"frequency": "10", "power": "0", "dwell": "50"},
                                          {"frequency": "20.5", "power": "-3"}],
                 "shape": "triangle", "direction": "up", "runs": "2"}})";
    // A file with nothing but a sweep page: one downward sawtooth run, which ends by itself.
    SetupPages step;
    step.sweep = R"({"time": "10", "power": "-2", "start": "1", "step": "0.5", "stop": "3",
        "plan": {"kind": "step", "shape": "sawtooth", "direction": "down", "runs": "1"}})";
    // The order matters. sweep.json has a manual page that sets the server's control anew after
    // the files above, while step.json has none and runs on what came before, and the server
    // refuses a sweep under front-panel control.
    for (const QString &file : {writeFile(ctl, "sweep.json", setupFile(pages)),
                                writeFile(ctl, "step.json", setupFile(step))}) {
        SCOPED_TRACE(file.toStdString());
        const Outcome local = ctl.run({"apply", file, "--start-sweep"});
        ASSERT_EQ(local.exitCode, ExitOk) << local.err.toStdString();
        const Outcome remote =
            ctl.runPlain({"--connect", server.address(), "apply", file, "--start-sweep"});
        EXPECT_EQ(remote.exitCode, ExitOk) << remote.err.toStdString();
        EXPECT_EQ(remote.err, "");
        EXPECT_EQ(server.newReports(), sent(local));
    }
}

#ifdef DDS_PANEL_PATH
// The window takes the generator's lock too: dds-ctl is told the window holds it, and gets it
// once the window is gone. The window's --wire-log shows its status polls.
TEST(DdsCtlProcess, TheWindowHoldsItsGenerator) {
    DdsCtl ctl;
    const QString log = ctl.path("window.log");
    QProcess window;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The same directory that ctl gives to its own runs. With another one the window and dds-ctl
    // would each find the generator free.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), ctl.path("runtime"));
    // Lets the window run without a display, for example on a build machine.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    window.setProcessEnvironment(env);
    window.start(QStringLiteral(DDS_PANEL_PATH), {"--simulate", "--wire-log", log});
    ASSERT_TRUE(window.waitForStarted());
    // An answer in the log means the window has opened its generator, so the lock is taken before
    // dds-ctl tries.
    ASSERT_TRUE(waitForLine(log, "< "));

    const Outcome refused = ctl.run({"status"});
    EXPECT_EQ(refused.exitCode, ExitNoGenerator);
    EXPECT_EQ(refused.err,
              QStringLiteral("dds-ctl: generator SIM-0001 is in use by dds-panel (pid %1)\n")
                  .arg(window.processId()));
    // On a bench of two, a script that names none does not turn to the second one.
    const Outcome bench =
        ctl.run({"set", "12.5MHz", "5dBm"}, {"DDS_SIMULATE_SERIALS=SIM-0001,SIM-0002"});
    EXPECT_EQ(bench.exitCode, ExitNoGenerator);
    // The message is the same as with a single generator: SIM-0002 is free but is neither offered
    // nor opened.
    EXPECT_EQ(bench.err, refused.err);
    EXPECT_EQ(bench.opened, QStringList());

    window.terminate();
    // Only the window's end is waited for, not its exit code; what counts is that the generator
    // can be taken afterwards.
    ASSERT_TRUE(window.waitForFinished(10'000));
    EXPECT_EQ(ctl.run({"status"}).exitCode, ExitOk);
}
#endif

} // namespace

int main(int argc, char **argv) {
    // GoogleTest goes first to remove its own options from argv before Qt sees them. Tests
    // register themselves before main() starts, so those defined below it run as well.
    testing::InitGoogleTest(&argc, argv);
    // Qt keeps a reference to argc and argv, so they must live as long as app does, which they do
    // here. No event loop is run: the tests use QProcess's blocking wait calls instead.
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

// `response` in the command list and its help; a value refused, or a detector that cannot
// be opened, sends no output setting.
TEST(DdsCtlProcess, ResponseHelpAndRefusals) {
    DdsCtl ctl;
    // The same pattern as for the other commands: the name at the start of a line, indented by two
    // spaces.
    const Outcome help = ctl.run({"--help"});
    EXPECT_TRUE(help.out.contains(QStringLiteral("\n  response "))) << help.out.toStdString();
    const Outcome own = ctl.run({"response", "--help"});
    EXPECT_EQ(own.exitCode, ExitOk);
    EXPECT_TRUE(own.out.contains("START STOP --points N [--log] | --list FILE"));
    // Checks only that each option is mentioned in the command's help, not how it is described.
    for (const char *option :
         {"--meter", "--meter-tune", "--meter-prepare", "--meter-read", "--meter-timeout",
          "--settle", "--average", "--csv", "--save-reference", "--reference"})
        EXPECT_TRUE(own.out.contains(QString::fromLatin1(option))) << option;

    // The settle time is the one bad value, above the limit of 60000 ms. The message must be about
    // it and not about the detector, so the options are checked before the detector's address
    // matters, and no output setting goes out.
    const Outcome refused = ctl.run({"response", "1", "100", "--points", "3", "--power", "0",
                                     "--meter", "scpi://127.0.0.1:1", "--settle", "70000"});
    EXPECT_EQ(refused.exitCode, ExitBadInput);
    EXPECT_EQ(refused.err,
              "dds-ctl: response: --settle '70000' is out of range (allowed: 0 to 60000 ms)\n");
    EXPECT_EQ(refused.wire, QStringList());
}

} // namespace
