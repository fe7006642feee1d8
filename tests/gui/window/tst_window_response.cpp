// SPDX-License-Identifier: MIT
// The Response view on the real window, over the simulated generator, with an emulated power
// meter on loopback TCP that sees the generator's output through a modelled band-pass filter:
// a run sends the plan's output reports and nothing else, the plot follows the filter within
// the noise, Stop and a failing detector keep the points, a stored or loaded reference gives
// the filter's own response, the run is saved as CSV, PNG and SVG, a bad field is refused
// with nothing sent, the window's thread never waits on the detector, and whatever else would
// send between the run's points stops the run first.

#include "app/response_window.h"
#include "app/sweep_display.h"
#include "control/presets_page.h"
#include "control/sweep_plan.h"
#include "plot/plot_widget.h"
#include "response/reference_file.h"
#include "response/response_csv.h"
#include "support/emulated_power_meter.h"
#include "support/event_loop_gap.h"
#include "support/generator_output.h"
#include "support/response_cases.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHostAddress>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace dds;
using namespace dds::test;
using namespace std::chrono_literals;

namespace {

constexpr int RunWaitMs = 15000;
// Five sigma of the emulated meter's noise (0.05 dB); a response is the difference of two
// readings, so its sigma is √2 as large.
constexpr double LevelTolerance = 0.25;
constexpr double ResponseTolerance = 0.36;
// The window's thread may stop for a repaint, never for the detector's timeout.
constexpr long long LongestGapMs = 150;

// 10 MHz, 2 MHz wide, 2 dB insertion loss: the band-pass the tests measure.
DeviceUnderTest filter(double lossDb = 2) {
    DeviceUnderTest device;
    device.kind = DeviceUnderTest::Kind::BandPass;
    device.centreHz = 10e6;
    device.bandwidthHz = 2e6;
    device.lossDb = lossDb;
    return device;
}

DeviceUnderTest through(double lossDb) {
    DeviceUnderTest device;
    device.lossDb = lossDb;
    return device;
}

// The plan of the filter runs: 5 to 20 MHz in 21 log points at 0 dBm, a short settle.
ResponseInputs filterRun(const std::string &meter) {
    ResponseInputs inputs;
    inputs.start = "5";
    inputs.stop = "20";
    inputs.points = "21";
    inputs.log = true;
    inputs.power = "0";
    inputs.meter = meter;
    inputs.settle = "2";
    return inputs;
}

Reports planReports(const ResponseInputs &inputs) {
    control::SweepDefinition definition;
    definition.what = control::PointsSweep{
        std::stold(inputs.start) * 1e6L, std::stold(inputs.stop) * 1e6L, std::stoi(inputs.points),
        inputs.log ? control::SweepSpacing::Logarithmic : control::SweepSpacing::Linear,
        std::stod(inputs.power)};
    definition.dwellMs = control::MinDwellMs;
    definition.runs = 1;
    const control::SweepPlanResult planned = control::planSweep(definition);
    Reports reports;
    for (const control::PlannedPoint &point : planned.plan->cycle)
        reports.push_back(point.report);
    return reports;
}

QString readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A meter on the cable of the window's simulated generator.
std::unique_ptr<EmulatedPowerMeter> meterOn(const sim::SimulatedGenerator &generator,
                                            const DeviceUnderTest &device, FaultPlan fault = {}) {
    EmulatedCable::Options cable;
    cable.source = generatorOutputSource(generator);
    cable.device = device;
    auto meter = std::make_unique<EmulatedPowerMeter>(EmulatedPowerMeter::Options{cable, fault});
    if (!meter->startTcp().ok())
        qFatal("the emulated meter has no port");
    return meter;
}

} // namespace

class WindowResponseTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> harness;

    TForm1 &form() { return *harness->form; }
    ResponseWindow &view() {
        form().showResponseView();
        auto *window = form().findChild<ResponseWindow *>();
        if (!window)
            qFatal("showResponseView opened no window");
        return *window;
    }
    // The generator's reports since `from`, status requests left out.
    Reports sentSince(std::size_t from) const {
        const Reports all = harness->commands();
        return Reports(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())),
                       all.end());
    }
    [[nodiscard]] bool runToEnd(ResponseWindow &window) {
        return QTest::qWaitFor([&] { return !window.running(); }, RunWaitMs);
    }
    // A whole run of the inputs; false when it did not end by itself.
    [[nodiscard]] bool measure(const ResponseInputs &inputs) {
        ResponseWindow &window = view();
        window.setInputs(inputs);
        widget<QPushButton>(window, "ResponseStartButton")->click();
        return window.running() && runToEnd(window);
    }

private slots:
    void init() {
        harness = std::make_unique<WindowFixture>();
        QVERIFY(harness->waitConnected());
    }
    void cleanup() { harness.reset(); }

    void opensFromTheMenuOnceAndRaisesAgain() {
        QVERIFY(!form().findChild<ResponseWindow *>());
        auto *action = form().findChild<QAction *>("Action_response");
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence("Ctrl+Shift+F"));
        action->trigger();
        ResponseWindow *window = form().findChild<ResponseWindow *>();
        QVERIFY(window && window->isVisible() && window->isWindow());
        window->close();
        QVERIFY(!window->isVisible());
        action->trigger();
        QVERIFY(window->isVisible());
        QCOMPARE(form().findChildren<ResponseWindow *>().size(), 1);
        // Nothing is sent by opening it.
        QVERIFY(harness->commands().empty());
    }

    // The plan's output reports, one per point in order, and nothing else.
    void sendsThePlansReports_data() {
        QTest::addColumn<int>("row");
        const auto &cases = response_cases::planCases();
        for (std::size_t i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].name) << static_cast<int>(i);
    }
    void sendsThePlansReports() {
        QFETCH(int, row);
        const response_cases::PlanCase &given = response_cases::planCases()[row];
        const auto meter = meterOn(*harness->generator, through(3));
        ResponseInputs inputs;
        inputs.start = given.start;
        inputs.stop = given.stop;
        inputs.points = given.points;
        inputs.log = given.log;
        inputs.power = given.power;
        inputs.meter = meter->url();
        inputs.settle = "0";
        QVERIFY2(measure(inputs), qPrintable(view().statusText()));
        QVERIFY2(!view().statusIsError(), qPrintable(view().statusText()));
        QCOMPARE(hexStringList(harness->commands()), hexStringList(given.reports));
        QCOMPARE(view().points().size(), given.reports.size());
        QCOMPARE(meter->readings(), static_cast<int>(given.reports.size()));
    }

    // Each point is read after it was written and settled: the level is the filter's at that
    // point, within the noise, wherever the generator was before.
    void thePlotFollowsTheFilter() {
        const DeviceUnderTest device = filter();
        const auto meter = meterOn(*harness->generator, device);
        const ResponseInputs inputs = filterRun(meter->url());
        QVERIFY2(measure(inputs), qPrintable(view().statusText()));
        ResponseWindow &window = view();
        QVERIFY2(window.statusText().startsWith("Measured 21 points with " +
                                                QString::fromStdString(meter->url())),
                 qPrintable(window.statusText()));
        QCOMPARE(hexStringList(harness->commands()), hexStringList(planReports(inputs)));

        const plot::PlotData &data = window.plotData();
        QCOMPARE(data.x.scale, plot::AxisScale::Log);
        QCOMPARE(data.y.unit, QString("dBm"));
        QCOMPARE(data.series.size(), std::size_t(1));
        const auto &drawn = data.series[0].points;
        QCOMPARE(drawn.size(), std::size_t(21));
        QCOMPARE(drawn.front().x, 5e6);
        QCOMPARE(drawn.back().x, 20e6);
        for (const plot::PlotPoint &point : drawn) {
            const double model = device.responseDb(point.x);
            QVERIFY2(std::abs(point.y - model) <= LevelTolerance,
                     qPrintable(QString("%1 Hz: %2 dBm, the filter %3 dB")
                                    .arg(point.x)
                                    .arg(point.y)
                                    .arg(model)));
        }
        // The pass band shows: 2 dB down at the centre, far more an octave away.
        QVERIFY(std::abs(drawn[10].y + 2) <= LevelTolerance);
        QVERIFY(drawn.front().y < -15 && drawn.back().y < -15);
        QVERIFY(harness->errors.messages.isEmpty());
    }

    // The readout names the measured point nearest the pointer, the plot marks it.
    void theReadoutShowsThePointUnderThePointer() {
        const auto meter = meterOn(*harness->generator, filter());
        QVERIFY(measure(filterRun(meter->url())));
        ResponseWindow &window = view();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const response::Measurement centre = window.points()[10];
        QCOMPARE(centre.millihertz, std::int64_t(10'000'000'000));

        const plot::PlotFrame frame = window.plotWidget()->frame();
        const std::optional<QPointF> at = frame.toPixel(10.1e6, centre.levelDbm);
        QVERIFY(at);
        QTest::mouseMove(window.plotWidget(), at->toPoint());
        QTRY_VERIFY(window.readout().startsWith("10 MHz"));
        QVERIFY2(window.readout().contains(
                     QString::fromStdString(response::decibelText(centre.levelDbm)) + " dBm"),
                 qPrintable(window.readout()));
        QVERIFY(window.plotData().cursor);
        QCOMPARE(window.plotData().cursor->x, 10e6);
        QCOMPARE(window.plotData().markers.size(), std::size_t(1));

        window.pointAt(5.1e6);
        QVERIFY2(window.readout().startsWith("5 MHz"), qPrintable(window.readout()));
        window.pointAt(std::nullopt);
        QVERIFY(window.readout().isEmpty());
        QVERIFY(!window.plotData().cursor);
    }

    // A Start whose detector cannot be had says why and leaves the last run in view.
    void aDetectorThatCannotOpenKeepsTheLastRun() {
        const auto meter = meterOn(*harness->generator, filter());
        QVERIFY(measure(filterRun(meter->url())));
        ResponseWindow &window = view();
        const std::vector<response::Measurement> last = window.points();
        const std::size_t sent = harness->commands().size();
        QVERIFY(!measure(filterRun("scpi://127.0.0.1:1")) || window.statusIsError());
        QVERIFY(!window.running());
        QVERIFY2(window.statusText().startsWith("scpi://127.0.0.1:1: "),
                 qPrintable(window.statusText()));
        QVERIFY(window.points() == last);
        QCOMPARE(window.plotData().series.at(0).points.size(), last.size());
        QCOMPARE(harness->commands().size(), sent);
    }

    // Stop: no point after it, the points measured kept, a CSV of them.
    void stopMidRunKeepsThePoints() {
        const auto meter = meterOn(*harness->generator, filter());
        ResponseInputs inputs = filterRun(meter->url());
        inputs.points = "200";
        inputs.settle = "20";
        ResponseWindow &window = view();
        window.setInputs(inputs);
        window.start();
        QVERIFY(QTest::qWaitFor([&] { return window.points().size() >= 3; }, RunWaitMs));
        widget<QPushButton>(window, "ResponseStopButton")->click();
        QVERIFY(!window.running());
        const std::size_t kept = window.points().size();
        QVERIFY(kept < 200);
        QCOMPARE(window.statusText(), QString("Stopped after %1 of 200 points").arg(kept));
        QVERIFY(!window.statusIsError());

        QTest::qWait(100);
        const Reports sent = harness->commands();
        // The points read, and at most the one written whose reading the Stop dropped.
        QVERIFY(sent.size() == kept || sent.size() == kept + 1);
        const Reports plan = planReports(inputs);
        QCOMPARE(hexStringList(sent),
                 hexStringList(Reports(plan.begin(),
                                       plan.begin() + static_cast<std::ptrdiff_t>(sent.size()))));
        QCOMPARE(window.points().size(), kept);
        QVERIFY(widget<QPushButton>(window, "ResponseStartButton")->isEnabled());
        // A stopped run is no reference.
        QVERIFY(!widget<QPushButton>(window, "ResponseStoreReference")->isEnabled());
        QVERIFY(!window.storeReference().ok());

        QTemporaryDir dir;
        QVERIFY(window.saveCsv(dir.filePath("stopped.csv")).ok());
        QCOMPARE(readAll(dir.filePath("stopped.csv")).count('\n'),
                 static_cast<qsizetype>(kept + 1));
    }

    // A detector that fails: one line naming it and the point, the points before it kept, and
    // the window's thread never waiting for the reading that does not come.
    void aDetectorFaultIsOneLineAndKeepsThePoints_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("says");
        QTest::newRow("garbage") << int(DetectorFault::Garbage) << "";
        QTest::newRow("silent") << int(DetectorFault::Silent) << "";
        QTest::newRow("cable pulled") << int(DetectorFault::Close) << "";
        QTest::newRow("error queue") << int(DetectorFault::ErrorQueue) << "-222";
    }
    void aDetectorFaultIsOneLineAndKeepsThePoints() {
        QFETCH(int, fault);
        QFETCH(QString, says);
        constexpr int Good = 4;
        const auto meter = meterOn(*harness->generator, filter(),
                                   FaultPlan{static_cast<DetectorFault>(fault), Good});
        ResponseWindow &window = view();
        measure::DetectorOptions options;
        options.timeout = 300ms;
        window.setDetectorOptions(options);
        window.setInputs(filterRun(meter->url()));
        EventLoopGap gap(5ms);
        window.start();
        QVERIFY(runToEnd(window));
        gap.stop();
        QVERIFY2(gap.longestMs() < LongestGapMs, qPrintable(QString::number(gap.longestMs())));

        const QString line = window.statusText();
        QVERIFY(window.statusIsError());
        QVERIFY2(!line.contains('\n'), qPrintable(line));
        QVERIFY2(line.startsWith(QString::fromStdString(meter->url())), qPrintable(line));
        QVERIFY2(line.contains("point 5 ("), qPrintable(line));
        QVERIFY2(line.contains(says), qPrintable(line));
        QVERIFY2(line.endsWith("(4 of 21 points kept)"), qPrintable(line));
        QCOMPARE(window.points().size(), std::size_t(Good));
        QVERIFY(harness->errors.messages.isEmpty());
        // No point after the one that failed.
        QTest::qWait(50);
        QCOMPARE(harness->commands().size(), std::size_t(Good + 1));
    }

    // A through-path run stored, then a run with the filter: the filter's own response. The
    // same as a file saved and loaded; a reference of another plan refused with nothing sent.
    void aReferenceGivesTheFiltersResponse() {
        // The cable loses 3 dB; the filter's run sees both.
        const auto cable = meterOn(*harness->generator, through(3));
        const auto withFilter = meterOn(*harness->generator, filter(5));
        ResponseWindow &window = view();
        QVERIFY(!window.hasReference());
        QVERIFY(!widget<QRadioButton>(window, "ResponseShowResponse")->isEnabled());
        QVERIFY(measure(filterRun(cable->url())));
        QVERIFY(window.storeReference().ok());
        QVERIFY(window.hasReference());
        QVERIFY2(window.referenceText().contains("21 points"), qPrintable(window.referenceText()));
        // The stored run against itself.
        QCOMPARE(window.shown(), ResponseQuantity::Response);
        for (const response::Measurement &point : window.points())
            QCOMPARE(*point.responseDb, 0.0);
        QTemporaryDir dir;
        QVERIFY(window.saveReference(dir.filePath("thru.csv")).ok());

        const DeviceUnderTest own = filter(2);
        const auto checkResponse = [&] {
            QCOMPARE(window.plotData().y.unit, QString("dB"));
            const auto &drawn = window.plotData().series.back().points;
            QCOMPARE(drawn.size(), std::size_t(21));
            for (const plot::PlotPoint &point : drawn)
                QVERIFY2(std::abs(point.y - own.responseDb(point.x)) <= ResponseTolerance,
                         qPrintable(QString("%1 Hz: %2 dB").arg(point.x).arg(point.y)));
        };
        const std::size_t before = harness->commands().size();
        QVERIFY(measure(filterRun(withFilter->url())));
        QCOMPARE(window.shown(), ResponseQuantity::Response);
        QVERIFY(widget<QRadioButton>(window, "ResponseShowResponse")->isChecked());
        checkResponse();
        QVERIFY(QTest::currentTestFailed() == false);
        QCOMPARE(sentSince(before).size(), std::size_t(21));
        // The level view shows the reference beside the level.
        window.setShown(ResponseQuantity::Level);
        QCOMPARE(window.plotData().series.size(), std::size_t(2));
        QCOMPARE(window.plotData().series[0].name, QString("Reference"));
        QVERIFY(window.saveCsv(dir.filePath("filter.csv")).ok());
        const QString csv = readAll(dir.filePath("filter.csv"));
        QVERIFY(csv.startsWith("frequency_Hz,level_dBm,spread_dB,reference_dBm,response_dB\n"));
        QCOMPARE(csv.toStdString(), response::responseCsv(window.points(), true));

        // From the file: the same response again.
        window.clearReference();
        QVERIFY(!window.hasReference());
        QCOMPARE(window.shown(), ResponseQuantity::Level);
        const auto loaded = window.loadReference(dir.filePath("thru.csv"));
        QVERIFY2(loaded.ok(), loaded.ok() ? "" : loaded.error().c_str());
        QVERIFY(window.referenceText().contains("thru.csv"));
        checkResponse();
        QVERIFY(measure(filterRun(withFilter->url())));
        checkResponse();

        // Another plan: refused before anything is opened or sent.
        const std::size_t sent = harness->commands().size();
        const int readings = withFilter->readings();
        ResponseInputs other = filterRun(withFilter->url());
        other.points = "11";
        window.setInputs(other);
        window.start();
        QVERIFY(!window.running());
        QVERIFY(window.statusIsError());
        QVERIFY2(window.statusText().startsWith("Not started: reference thru.csv"),
                 qPrintable(window.statusText()));
        QTest::qWait(50);
        QCOMPARE(harness->commands().size(), sent);
        QCOMPARE(withFilter->readings(), readings);
        QVERIFY(harness->errors.messages.isEmpty());
    }

    void savesCsvPngAndSvg() {
        const auto meter = meterOn(*harness->generator, filter());
        QVERIFY(measure(filterRun(meter->url())));
        ResponseWindow &window = view();
        QTemporaryDir dir;
        QVERIFY(window.saveCsv(dir.filePath("run.csv")).ok());
        const QStringList rows = readAll(dir.filePath("run.csv")).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 22);
        QCOMPARE(rows[0], QString("frequency_Hz,level_dBm,spread_dB"));
        QVERIFY2(rows[1].startsWith("5000000,"), qPrintable(rows[1]));
        QVERIFY2(rows[11].startsWith("10000000,"), qPrintable(rows[11]));
        QCOMPARE(readAll(dir.filePath("run.csv")).toStdString(),
                 response::responseCsv(window.points(), false));

        QVERIFY(window.savePng(dir.filePath("run.png")).ok());
        QImage image;
        QVERIFY(image.load(dir.filePath("run.png")));
        QCOMPARE(image.size(), ResponseWindow::FileSize);
        QVERIFY(window.saveSvg(dir.filePath("run.svg")).ok());
        const QString svg = readAll(dir.filePath("run.svg"));
        QVERIFY(svg.contains("<svg") && svg.contains("Level at the detector"));
        QVERIFY(QSvgRenderer(dir.filePath("run.svg")).isValid());
        QVERIFY(!window.saveCsv(dir.filePath("missing/run.csv")).ok());
        QVERIFY(!window.savePng(dir.filePath("missing/run.png")).ok());
    }

    // A field the run would not take: its reason in the window, nothing opened or sent.
    void aBadFieldIsRefusedAndNothingSent_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("says");
        QTest::newRow("start no number") << "start"
                                         << "abc"
                                         << "start 'abc' is not a number";
        QTest::newRow("start below 1 MHz") << "start"
                                           << "0.5"
                                           << "point 1: frequency 0.5 MHz not in 1 to 200 MHz";
        // Named by the first point beyond: the 20th of 21 log points to 250 MHz.
        QTest::newRow("stop beyond 200 MHz")
            << "stop"
            << "250"
            << "point 20: frequency 205.585039857 MHz not in 1 to 200 MHz";
        QTest::newRow("one point") << "points"
                                   << "1"
                                   << "points '1' is out of range (allowed: 2 to 10000)";
        QTest::newRow("points fraction") << "points"
                                         << "2.5"
                                         << "points '2.5' is not a whole";
        QTest::newRow("power") << "power"
                               << "12"
                               << "power '12' is out of range (allowed: -25 to 10 dBm)";
        QTest::newRow("settle") << "settle"
                                << "-1"
                                << "settle '-1' is out of range (allowed: 0 to 60000 ms)";
        QTest::newRow("average") << "average"
                                 << "0"
                                 << "average '0' is out of range (allowed: 1 to 10000 readings)";
        QTest::newRow("no detector") << "meter"
                                     << ""
                                     << "detector: give its URL";
        QTest::newRow("not a detector") << "meter"
                                        << "http://meter"
                                        << "http://meter";
    }
    void aBadFieldIsRefusedAndNothingSent() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, says);
        const auto meter = meterOn(*harness->generator, filter());
        ResponseInputs inputs = filterRun(meter->url());
        const std::string text = typed.toStdString();
        if (field == "start")
            inputs.start = text;
        else if (field == "stop")
            inputs.stop = text;
        else if (field == "points")
            inputs.points = text;
        else if (field == "power")
            inputs.power = text;
        else if (field == "settle")
            inputs.settle = text;
        else if (field == "average")
            inputs.average = text;
        else
            inputs.meter = text;
        ResponseWindow &window = view();
        window.setInputs(inputs);
        widget<QPushButton>(window, "ResponseStartButton")->click();
        QVERIFY(!window.running());
        QVERIFY(window.statusIsError());
        QVERIFY2(window.statusText().startsWith("Not started: ") &&
                     window.statusText().contains(says),
                 qPrintable(window.statusText()));
        QTest::qWait(50);
        QVERIFY(harness->commands().empty());
        QCOMPARE(meter->readings(), 0);
        QVERIFY(meter->received().empty());
        QVERIFY(harness->errors.messages.isEmpty());
    }

    // A detector that takes the connection and never answers: the window's thread runs on
    // while the detector is opened, the failure is one line; Stop while it opens ends at once
    // and the late detector starts nothing.
    void neverBlocksOnADetectorThatDoesNotAnswer() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const std::string url = "scpi://127.0.0.1:" + std::to_string(silent.serverPort());
        ResponseWindow &window = view();
        measure::DetectorOptions options;
        options.timeout = 400ms;
        window.setDetectorOptions(options);
        window.setInputs(filterRun(url));

        EventLoopGap gap(5ms);
        const auto started = std::chrono::steady_clock::now();
        window.start();
        QVERIFY(std::chrono::steady_clock::now() - started < 100ms);
        QVERIFY(window.running());
        QVERIFY2(window.statusText().startsWith("Opening scpi://"),
                 qPrintable(window.statusText()));
        QVERIFY(runToEnd(window));
        gap.stop();
        QVERIFY2(gap.longestMs() < LongestGapMs, qPrintable(QString::number(gap.longestMs())));
        QVERIFY(window.statusIsError());
        QVERIFY2(window.statusText().contains(QString::fromStdString(url)),
                 qPrintable(window.statusText()));
        QVERIFY(harness->commands().empty());

        window.start();
        QVERIFY(window.running());
        widget<QPushButton>(window, "ResponseStopButton")->click();
        QVERIFY(!window.running());
        QCOMPARE(window.statusText(), QString("Stopped before the first point"));
        QTest::qWait(600);
        QVERIFY(!window.running());
        QVERIFY(harness->commands().empty());
        QVERIFY(harness->errors.messages.isEmpty());
    }

    // While a response runs the Sweep page shows it; whatever would send between its points
    // stops it first, and the page shows what runs afterwards.
    void theSweepPageShowsItAndOtherSendsStopIt_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("sweeping");
        QTest::newRow("sweep Start") << "Button_sweep_start"
                                     << "a sweep started" << true;
        QTest::newRow("sweep Stop") << "Button_sweep_stop"
                                    << "the Sweep page's Stop" << false;
        QTest::newRow("manual Set") << "Button_man_set"
                                    << "a Set" << false;
        QTest::newRow("presets Set") << "Button_presets_set"
                                     << "a Set" << false;
        QTest::newRow("correction Set") << "Button_corr_set"
                                        << "a Set" << false;
        // A SCPI client's Set reaches the same generator as the window's.
        QTest::newRow("a client's Set") << "client"
                                        << "a Set" << false;
        QTest::newRow("window closed") << ""
                                       << "the window was closed" << false;
    }
    void theSweepPageShowsItAndOtherSendsStopIt() {
        QFETCH(QString, control);
        QFETCH(QString, why);
        QFETCH(bool, sweeping);
        const auto meter = meterOn(*harness->generator, filter());
        ResponseInputs inputs = filterRun(meter->url());
        inputs.points = "200";
        inputs.settle = "10";
        ResponseWindow &window = view();
        window.setInputs(inputs);
        window.start();
        QVERIFY(QTest::qWaitFor([&] { return window.points().size() >= 2; }, RunWaitMs));

        auto *display = widget<SweepDisplay>(form(), "SweepDisplay");
        QVERIFY(display->isRunning());
        QCOMPARE(display->kindText(), QString("Running: response"));
        QTRY_VERIFY2(display->placeText().endsWith(" of 200, run 1 of 1"),
                     qPrintable(display->placeText()));
        QVERIFY(noneEnabled(sweepFields(form())));
        QVERIFY(form().findChild<QAction *>("Action_sweep_stop")->isEnabled());
        QVERIFY(form().responseRunning());

        if (control.isEmpty())
            window.close();
        else if (control == "client")
            form().generator().apply(dds::control::presetsSet(dds::control::PresetsInputs{}));
        else
            widget<QPushButton>(form(), control.toLatin1().constData())->click();
        QVERIFY(!window.running());
        QVERIFY(!form().responseRunning());
        QVERIFY2(window.statusText().endsWith("points (" + why + ")"),
                 qPrintable(window.statusText()));
        QVERIFY(!window.points().empty());
        QCOMPARE(form().generator().sweepRunning(), sweeping);
        QCOMPARE(allEnabled(sweepFields(form())), !sweeping);
        // The display follows the page's own sweep in its place, or shows the run stopped.
        QCOMPARE(display->isRunning(), sweeping);
        // Its texts are redrawn at most 30 times a second.
        QTRY_VERIFY2(display->kindText().startsWith(sweeping ? "Running: " : "Stopped: response"),
                     qPrintable(display->kindText()));
        QCOMPARE(form().findChild<QAction *>("Action_sweep_stop")->isEnabled(), sweeping);
        QVERIFY(harness->errors.messages.isEmpty());
    }

    // A response started while the page's sweep runs stops the sweep first; a generator under
    // front-panel control is refused.
    void startingStopsASweepAndFrontPanelIsRefused() {
        widget<QPushButton>(form(), "Button_sweep_start")->click();
        QVERIFY(form().generator().sweepRunning());
        const auto meter = meterOn(*harness->generator, filter());
        ResponseWindow &window = view();
        window.setInputs(filterRun(meter->url()));
        const std::size_t before = harness->commands().size();
        window.start();
        QVERIFY(!form().generator().sweepRunning());
        QVERIFY(runToEnd(window));
        QVERIFY2(!window.statusIsError(), qPrintable(window.statusText()));
        QCOMPARE(hexStringList(sentSince(before)),
                 hexStringList(planReports(filterRun(meter->url()))));

        QRadioButton *frontPanel = form()
                                       .findChild<QGroupBox *>("RadioGroup_control")
                                       ->findChildren<QRadioButton *>()
                                       .at(1);
        frontPanel->setChecked(true);
        const std::size_t beforeSet = harness->commands().size();
        widget<QPushButton>(form(), "Button_man_set")->click();
        QVERIFY(!form().generator().sweepStartAllowed());
        // Control mode, clock source and output setting.
        QVERIFY(harness->waitForCommands(beforeSet + 3));
        const std::size_t sent = harness->commands().size();
        window.start();
        QVERIFY(!window.running());
        QVERIFY2(window.statusText().contains("front panel"), qPrintable(window.statusText()));
        QTest::qWait(50);
        QCOMPARE(harness->commands().size(), sent);
    }

    // Pictures for a look by eye: set DDS_SCREENSHOT_DIR to get them.
    void screenshots() {
        const QString directory = qEnvironmentVariable("DDS_SCREENSHOT_DIR");
        if (directory.isEmpty())
            QSKIP("DDS_SCREENSHOT_DIR not set");
        QVERIFY(QDir().mkpath(directory));
        const auto cable = meterOn(*harness->generator, through(3));
        const auto withFilter = meterOn(*harness->generator, filter(5));
        ResponseWindow &window = view();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto save = [&](const QString &name) {
            QCoreApplication::processEvents();
            return window.grab().save(QDir(directory).filePath(name + ".png"));
        };
        ResponseInputs inputs = filterRun(withFilter->url());
        inputs.start = "2";
        inputs.stop = "50";
        inputs.points = "101";
        QVERIFY(measure(inputs));
        window.pointAt(10.5e6);
        QVERIFY(save("frequency-response-level"));
        inputs.meter = cable->url();
        QVERIFY(measure(inputs));
        QVERIFY(window.storeReference().ok());
        inputs.meter = withFilter->url();
        QVERIFY(measure(inputs));
        window.pointAt(11e6);
        QVERIFY(save("frequency-response"));
        QVERIFY(window.savePng(QDir(directory).filePath("frequency-response-file.png")).ok());
        QVERIFY(window.saveSvg(QDir(directory).filePath("frequency-response-file.svg")).ok());
        inputs.meter = "scpi://127.0.0.1:1";
        window.setInputs(inputs);
        window.start();
        QVERIFY(runToEnd(window));
        QVERIFY(save("frequency-response-error"));
    }
};

QTEST_MAIN(WindowResponseTest)
#include "tst_window_response.moc"
