// SPDX-License-Identifier: MIT
// The built dds-ctl measuring a response as a user runs it: its simulated generator's wire
// log followed by dds-emulated-detector (a SCPI power meter on TCP, a tinySA on a
// pseudo-terminal) through a modelled device under test. What it measures against the
// model, references, the detector's faults, Ctrl-C, --plot, and the same through a server.

#include "support/emulated_cable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>

namespace {

constexpr int ExitOk = 0, ExitNoGenerator = 1, ExitBadInput = 2;

// The emulated detector's noise is 0.05 dB (sigma): a reading within five sigma of the model
// is right, and a response (two readings' difference, sigma 0.07 dB) within 0.35 dB.
constexpr double LevelTolerance = 0.25;
constexpr double ResponseTolerance = 0.35;
// The emulated cable's floor, below which a detector sees nothing.
constexpr double FloorDbm = -90;
// Generous for a loaded machine; a run takes well under a second.
constexpr int RunTimeoutMs = 60'000;
constexpr int StartTimeoutMs = 10'000;

const QString BandPass = QStringLiteral("bandpass:10000000:4000000:2");
const QString Through = QStringLiteral("through:3");
// 11 points from 1 to 100 MHz at 0 dBm: the band-pass from 57 dB down to its pass band.
const QStringList Plan{"1", "100", "--points", "11", "--log", "--power", "0"};
const QStringList Fast{"--settle", "5", "--quiet"};

// The model's level at the detector for a point at 0 dBm.
double modelDbm(const QString &device, double hertz) {
    const auto dut = dds::test::parseDeviceUnderTest(device.toStdString());
    EXPECT_TRUE(dut) << dut.error();
    return dut ? std::max(dut->responseDb(hertz), FloorDbm) : NAN;
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Csv {
    QString header;
    std::vector<std::vector<double>> rows;
};

Csv readCsv(const QString &path) {
    Csv csv;
    const QStringList lines = QString::fromUtf8(readAll(path)).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return csv;
    csv.header = lines.first();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        std::vector<double> row;
        for (const QString &cell : lines[i].split(','))
            row.push_back(cell.toDouble());
        csv.rows.push_back(row);
    }
    return csv;
}

// Every row's level (column 1) within the tolerance of the device's model at its frequency.
void expectModel(const Csv &csv, const QString &device) {
    for (const std::vector<double> &row : csv.rows) {
        ASSERT_GE(row.size(), 2u);
        EXPECT_NEAR(row[1], modelDbm(device, row[0]), LevelTolerance) << "at " << row[0] << " Hz";
    }
}

struct Outcome {
    int exitCode = -1;
    QString err;
};

// dds-emulated-detector following a wire log, until the test ends (SIGTERM).
class Emulator {
public:
    Emulator(const QString &kind, const QString &wireLog, const QString &device,
             const QString &fault = QStringLiteral("none")) {
        process_.start(QStringLiteral(DDS_EMULATED_DETECTOR),
                       {"--kind", kind, "--wire-log", wireLog, "--dut", device, "--fault", fault});
        EXPECT_TRUE(process_.waitForStarted(StartTimeoutMs));
        QElapsedTimer clock;
        clock.start();
        QByteArray said;
        while (!said.contains('\n') && clock.elapsed() < StartTimeoutMs) {
            process_.waitForReadyRead(100);
            said += process_.readAllStandardOutput();
        }
        url_ = QString::fromUtf8(said.left(said.indexOf('\n')));
        EXPECT_FALSE(url_.isEmpty()) << process_.readAllStandardError().toStdString();
    }
    ~Emulator() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(StartTimeoutMs))
            process_.kill();
    }
    const QString &url() const { return url_; }

private:
    QProcess process_;
    QString url_;
};

// One user's environment (a runtime directory for the generator locks) and its files.
class ResponseProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir().mkdir(path("runtime"));
        QFile::setPermissions(path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
    }

    QString path(const QString &name) const { return dir_.path() + "/" + name; }

    std::unique_ptr<QProcess> start(const QStringList &arguments) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(DDS_CTL_PATH), arguments);
        EXPECT_TRUE(process->waitForStarted(StartTimeoutMs));
        process->closeWriteChannel();
        return process;
    }

    static Outcome finish(QProcess &process) {
        EXPECT_TRUE(process.waitForFinished(RunTimeoutMs)) << "still running";
        Outcome run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // dds-ctl --simulate --wire-log LOG response …
    Outcome response(const QString &log, const QStringList &arguments) {
        return finish(*start(QStringList{"--simulate", "--wire-log", log, "response"} + arguments));
    }

    // The output settings a wire log holds.
    QStringList outputs(const QString &log) const {
        QStringList found;
        for (const QString &line : QString::fromUtf8(readAll(log)).split('\n')) {
            const qsizetype at = line.indexOf(QLatin1String(" > 00 20 "));
            if (at >= 0)
                found << line.mid(at + 3);
        }
        return found;
    }

private:
    QTemporaryDir dir_;
};

bool isPng(const QByteArray &bytes) {
    return bytes.startsWith("\x89PNG\r\n\x1a\n");
}

// A band-pass measured through a power meter on TCP and through a tinySA on a
// pseudo-terminal: every point within the tolerance of the model, one output setting per
// point, and the plot of it.
TEST_F(ResponseProcess, MeasuresTheModelledFilter) {
    for (const QString &kind : {QStringLiteral("scpi"), QStringLiteral("tinysa")}) {
        SCOPED_TRACE(kind.toStdString());
        const QString log = path(kind + ".log");
        const Emulator detector(kind, log, BandPass);
        ASSERT_FALSE(detector.url().isEmpty());
        EXPECT_TRUE(
            detector.url().startsWith(kind == "scpi" ? "scpi://127.0.0.1:" : "tinysa:/dev/"));
        const QString csv = path(kind + ".csv");
        const QString plot = path(kind + ".png");
        const Outcome run =
            response(log, Plan + Fast +
                              QStringList{"--meter", detector.url(), "--csv", csv, "--plot", plot});
        EXPECT_EQ(run.exitCode, ExitOk) << run.err.toStdString();
        EXPECT_EQ(run.err, QString());
        const Csv measured = readCsv(csv);
        EXPECT_EQ(measured.header, "frequency_Hz,level_dBm,spread_dB");
        ASSERT_EQ(measured.rows.size(), 11u);
        EXPECT_EQ(measured.rows.front()[0], 1e6);
        EXPECT_EQ(measured.rows.back()[0], 1e8);
        expectModel(measured, BandPass);
        EXPECT_EQ(outputs(log).size(), 11);
        EXPECT_TRUE(isPng(readAll(plot)));
    }
}

// A through path (3 dB of cable) kept as a reference, then the filter: its own response,
// the model less the cable, at every point. A reference of other frequencies or another
// power is refused before anything is sent.
TEST_F(ResponseProcess, ReferenceGivesTheDevicesOwnResponse) {
    const QString reference = path("thru.csv");
    {
        const QString log = path("thru.log");
        const Emulator detector("scpi", log, Through);
        const Outcome run =
            response(log, Plan + Fast +
                              QStringList{"--meter", detector.url(), "--csv", path("thru-run.csv"),
                                          "--save-reference", reference});
        ASSERT_EQ(run.exitCode, ExitOk) << run.err.toStdString();
    }
    {
        const QString log = path("dut.log");
        const Emulator detector("scpi", log, BandPass);
        const QString plot = path("dut.svg");
        const Outcome run =
            response(log, Plan + Fast +
                              QStringList{"--meter", detector.url(), "--csv", path("dut.csv"),
                                          "--reference", reference, "--plot", plot});
        ASSERT_EQ(run.exitCode, ExitOk) << run.err.toStdString();
        const Csv measured = readCsv(path("dut.csv"));
        EXPECT_EQ(measured.header, "frequency_Hz,level_dBm,spread_dB,reference_dBm,response_dB");
        ASSERT_EQ(measured.rows.size(), 11u);
        expectModel(measured, BandPass);
        for (const std::vector<double> &row : measured.rows) {
            ASSERT_EQ(row.size(), 5u);
            EXPECT_NEAR(row[3], modelDbm(Through, row[0]), LevelTolerance);
            EXPECT_NEAR(row[4], modelDbm(BandPass, row[0]) - modelDbm(Through, row[0]),
                        ResponseTolerance)
                << "at " << row[0] << " Hz";
        }
        const QByteArray svg = readAll(plot);
        EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
        EXPECT_TRUE(svg.contains("Response (dB)"));
    }

    const Emulator detector("scpi", path("refused.log"), BandPass);
    const struct {
        QStringList plan;
        QString refusal;
    } others[] = {
        {{"1", "50", "--points", "11", "--log", "--power", "0"},
         "was taken at other frequencies: point 2 at "},
        {{"1", "100", "--points", "11", "--log", "--power", "-10"},
         "was taken at another power: point 1 at 0.000 dBm, the sweep's at -10.000 dBm"},
        {{"1", "100", "--points", "5", "--log", "--power", "0"}, "has 11 points, the sweep 5"},
    };
    for (const auto &other : others) {
        SCOPED_TRACE(other.plan.join(' ').toStdString());
        const QString log = path("refused.log");
        const Outcome run = response(log, other.plan + Fast +
                                              QStringList{"--meter", detector.url(), "--reference",
                                                          reference, "--csv", path("no.csv")});
        EXPECT_EQ(run.exitCode, ExitBadInput);
        EXPECT_TRUE(run.err.startsWith("dds-ctl: response: reference " + reference + " "))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(other.refusal)) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1);
        EXPECT_EQ(outputs(log), QStringList());
    }
}

// Each fault of each detector after three good readings: its one line naming the detector
// and point 4, exit code 1, the CSV and the plot with the three points before.
TEST_F(ResponseProcess, DetectorFaultsKeepThePointsBefore) {
    const struct {
        QString kind;
        QString fault;
        QString what;
    } faults[] = {
        {"scpi", "garbage:3", "'MEAS:POW?': garbage answer '"},
        {"scpi", "silent:3", "'MEAS:POW?': timeout after 1000 ms"},
        {"scpi", "close:3", "'MEAS:POW?': connection closed by the instrument"},
        {"scpi", "error:3", "'SENS:FREQ 3981072': instrument error -222,\"Data out of range\""},
        {"tinysa", "garbage:3", "'scan 3931072 4031072 11 2': garbage answer '"},
        {"tinysa", "silent:3", "timeout after 1000 ms"},
        {"tinysa", "close:3", "port closed (unplugged?)"},
        {"tinysa", "error:3", "the tinySA answered 'frequency range is invalid'"},
    };
    int n = 0;
    for (const auto &c : faults) {
        SCOPED_TRACE((c.kind + " " + c.fault).toStdString());
        const QString log = path(QStringLiteral("fault-%1.log").arg(++n));
        const QString csv = path(QStringLiteral("fault-%1.csv").arg(n));
        const QString plot = path(QStringLiteral("fault-%1.svg").arg(n));
        const Emulator detector(c.kind, log, BandPass, c.fault);
        const Outcome run =
            response(log, Plan + Fast +
                              QStringList{"--meter", detector.url(), "--meter-timeout", "1000",
                                          "--csv", csv, "--plot", plot});
        EXPECT_EQ(run.exitCode, ExitNoGenerator);
        // The URL once, with the identity the detector gave at connect.
        const QRegularExpression line(
            "^dds-ctl: " + QRegularExpression::escape(detector.url()) +
            " \\([^)]+\\): point 4 \\(3\\.981071706 MHz\\): '[^']+': [^\n]+\n$");
        EXPECT_TRUE(line.match(run.err).hasMatch()) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.what)) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        const Csv measured = readCsv(csv);
        ASSERT_EQ(measured.rows.size(), 3u);
        expectModel(measured, BandPass);
        EXPECT_TRUE(readAll(plot).contains("the detector failed after 3 of 11 points"));
        // The failing point was written; none after it.
        EXPECT_EQ(outputs(log).size(), 4);
    }
}

// Ctrl-C mid-run: a clean end, exit code 0, a line saying how far it came, the CSV and the
// plot with the points measured, no point after.
TEST_F(ResponseProcess, CtrlCKeepsThePointsSoFar) {
    const QString log = path("run.log");
    const Emulator detector("scpi", log, BandPass);
    const QString csv = path("run.csv");
    const QString plot = path("run.png");
    const auto process =
        start({"--simulate", "--wire-log",   log,       "response", "1",        "100", "--points",
               "40",         "--log",        "--power", "0",        "--settle", "100", "--quiet",
               "--meter",    detector.url(), "--csv",   csv,        "--plot",   plot});
    QElapsedTimer clock;
    clock.start();
    while (readCsv(csv).rows.size() < 3 && clock.elapsed() < RunTimeoutMs)
        QThread::msleep(10);
    ::kill(static_cast<pid_t>(process->processId()), SIGINT);
    const Outcome run = finish(*process);
    EXPECT_EQ(run.exitCode, ExitOk);
    const QRegularExpressionMatch said =
        QRegularExpression("^dds-ctl: response: stopped after (\\d+) of 40 points\n$")
            .match(run.err);
    ASSERT_TRUE(said.hasMatch()) << run.err.toStdString();
    const Csv measured = readCsv(csv);
    const auto count = static_cast<std::size_t>(said.captured(1).toInt());
    EXPECT_GE(count, 3u);
    EXPECT_LT(count, 40u);
    EXPECT_EQ(measured.rows.size(), count);
    expectModel(measured, BandPass);
    // The point under way when the stop came was written, its reading dropped.
    EXPECT_LE(outputs(log).size(), static_cast<qsizetype>(count) + 1);
    EXPECT_TRUE(isPng(readAll(plot)));
}

// --connect: the server's generator takes the points, the emulator follows the server's
// wire log, and the run measures the model as here.
TEST_F(ResponseProcess, ThroughAServer) {
    const QString log = path("serve.log");
    const auto server = start({"--simulate", "--wire-log", log, "serve", "--port", "0"});
    QElapsedTimer clock;
    clock.start();
    QByteArray said;
    while (!said.contains('\n') && clock.elapsed() < StartTimeoutMs) {
        server->waitForReadyRead(100);
        said += server->readAllStandardError();
    }
    const QRegularExpressionMatch port =
        QRegularExpression(" port (\\d+) ").match(QString::fromUtf8(said));
    ASSERT_TRUE(port.hasMatch()) << said.toStdString();

    const Emulator detector("scpi", log, BandPass);
    const QString csv = path("remote.csv");
    const Outcome run =
        finish(*start(QStringList{"--connect", "127.0.0.1:" + port.captured(1), "response"} + Plan +
                      Fast + QStringList{"--meter", detector.url(), "--csv", csv}));
    EXPECT_EQ(run.exitCode, ExitOk) << run.err.toStdString();
    const Csv measured = readCsv(csv);
    ASSERT_EQ(measured.rows.size(), 11u);
    expectModel(measured, BandPass);
    EXPECT_EQ(outputs(log).size(), 11);

    ::kill(static_cast<pid_t>(server->processId()), SIGINT);
    EXPECT_TRUE(server->waitForFinished(StartTimeoutMs));
}

// --plot in the help; a file that is neither PNG nor SVG refused before anything is sent, and
// a plot that cannot be written is a file that cannot be written (exit code 2), the run done.
TEST_F(ResponseProcess, PlotRefusals) {
    const auto help = start({"response", "--help"});
    ASSERT_TRUE(help->waitForFinished(RunTimeoutMs));
    EXPECT_TRUE(help->readAllStandardOutput().contains("--plot <FILE>"));

    const QString log = path("plot.log");
    const Emulator detector("scpi", log, BandPass);
    const Outcome pdf = response(log, Plan + Fast +
                                          QStringList{"--meter", detector.url(), "--csv",
                                                      path("a.csv"), "--plot", path("a.pdf")});
    EXPECT_EQ(pdf.exitCode, ExitBadInput);
    EXPECT_EQ(pdf.err, "dds-ctl: response: --plot '" + path("a.pdf") +
                           "': the plot is a .png or a .svg file\n");
    EXPECT_EQ(outputs(log), QStringList());

    const QString nowhere = path("no-such-folder/b.png");
    const Outcome unwritable = response(
        log, Plan + Fast +
                 QStringList{"--meter", detector.url(), "--csv", path("b.csv"), "--plot", nowhere});
    EXPECT_EQ(unwritable.exitCode, ExitBadInput);
    EXPECT_TRUE(unwritable.err.startsWith("dds-ctl: response: cannot write '" + nowhere + "': "))
        << unwritable.err.toStdString();
    EXPECT_EQ(readCsv(path("b.csv")).rows.size(), 11u);
}

} // namespace
