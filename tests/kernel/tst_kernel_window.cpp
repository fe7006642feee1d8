// SPDX-License-Identifier: MIT
// The window over the real hidapi backend and a virtual generator on uhid, among unrelated
// HID devices: it connects, polls, shows what the generator answers, sends each page's
// reports byte for byte, sweeps, and survives the generator being unplugged and plugged in
// again. Everything is checked on the bytes the kernel handed to the device.

#include "uhid_device.h"
#include "virtual_generator.h"

#include "app/tform1.h"
#include "device/hid_controller.h"
#include "device/hidapi/hidapi_backend.h"
#include "protocol/report.h"
#include "support/control_cases.h"
#include "support/error_recorder.h"
#include "support/event_loop_gap.h"
#include "support/window_controls.h"
#include "support/window_pages.h"

#include <QMessageBox>
#include <QTest>

#include <linux/uhid.h>

#include <algorithm>
#include <chrono>
#include <memory>

using dds::test::widget;

using namespace dds;
using namespace dds::kernel_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using dds::test::caseNamed;

namespace {

constexpr int ConnectTimeoutMs = 5000;
constexpr int ReportsTimeoutMs = 3000;
constexpr int StatusTimeoutMs = 3000;
// A generator plugged in is connected within this, from the moment it was created.
constexpr auto ReconnectLimit = 1000ms;

const std::string GeneratorSerial = "KT-WINDOW-GEN";

bool isStatusRequest(const UhidOutput &output) {
    return output.bytes == std::vector<std::uint8_t>(protocol::ReportSize, 0);
}

std::vector<UhidOutput> since(const std::vector<UhidOutput> &outputs, std::size_t first) {
    return {outputs.begin() + static_cast<std::ptrdiff_t>(std::min(first, outputs.size())),
            outputs.end()};
}

std::uint64_t frequencyOf(const std::vector<std::uint8_t> &bytes) {
    std::uint64_t value = 0;
    for (int i = 4; i >= 0; --i)
        value = (value << 8) | bytes[2 + i];
    return value;
}

} // namespace

class KernelWindowTest : public QObject {
    Q_OBJECT

private:
    std::size_t mark() const { return generator_->rawOutputs().size(); }

    // The reports other than status requests that reached the device since the mark, as
    // uhid handed them over: report number first.
    QStringList commandsSince(std::size_t first) const {
        QStringList lines;
        for (const UhidOutput &output : since(generator_->rawOutputs(), first)) {
            if (!isStatusRequest(output))
                lines << QString::fromStdString(bytesText(output.bytes));
        }
        return lines;
    }

    // Clicks a Set button and compares what reached the generator with the expected reports.
    void clickAndExpect(QPushButton *button, const control_cases::Reports &expected) {
        const std::size_t first = mark();
        button->click();
        const QStringList wanted = dds::test::reportLines(expected);
        QTRY_VERIFY_WITH_TIMEOUT(commandsSince(first).size() >= wanted.size(), ReportsTimeoutMs);
        QTest::qWait(100);
        QCOMPARE(commandsSince(first), wanted);
        for (const UhidOutput &output : since(generator_->rawOutputs(), first))
            QCOMPARE(output.reportType, std::uint8_t{UHID_OUTPUT_REPORT});
    }

    QString connectionLine() const {
        return widget<QLabel>(*form_, "Label_device_conn_check")->text();
    }

    std::unique_ptr<VirtualGenerator> generator_;
    std::unique_ptr<UhidDevice> mouse_;
    std::unique_ptr<UhidDevice> nearMiss_;
    device::HidapiBackend *backend_ = nullptr;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<dds::test::ErrorRecorder> errors_;

private slots:
    void initTestCase() {
        errors_ = std::make_unique<dds::test::ErrorRecorder>();
        // The unrelated devices come first, so the window has to look past them.
        mouse_ = std::make_unique<UhidDevice>(mouseIdentity("KT-WINDOW-MOUSE"));
        nearMiss_ = std::make_unique<UhidDevice>(nearMissIdentity("KT-WINDOW-NEAR"));
        generator_ = std::make_unique<VirtualGenerator>(GeneratorSerial);
        QVERIFY2(generator_->openError().empty(), generator_->openError().c_str());
        std::string error;
        QVERIFY2(mouse_->plug(10s, &error), error.c_str());
        QVERIFY2(nearMiss_->plug(10s, &error), error.c_str());
        QVERIFY2(generator_->plug(&error), error.c_str());

        auto backend = std::make_unique<device::HidapiBackend>();
        backend_ = backend.get();
        form_ = std::make_unique<TForm1>(std::move(backend));
        form_->show();
        QTRY_COMPARE_WITH_TIMEOUT(connectionLine(), QString("Connected"), ConnectTimeoutMs);
    }

    void connectsToTheGeneratorAmongOthers() {
        QVERIFY(form_->HidDevice());
        QCOMPARE(form_->HidDevice()->path(), generator_->hidrawPath());
        QVERIFY(widget<QLabel>(*form_, "Label_device_conn_check")
                    ->toolTip()
                    .contains(QString::fromStdString(GeneratorSerial)));
        QCOMPARE(QString::fromStdString(backend_->hotplugSource()), QString("kernel"));
    }

    void pollsStatusEvery500ms() {
        const std::size_t first = mark();
        const auto requests = [&] {
            std::vector<Clock::time_point> times;
            for (const UhidOutput &output : since(generator_->rawOutputs(), first)) {
                if (isStatusRequest(output))
                    times.push_back(output.at);
            }
            return times;
        };
        QTRY_VERIFY_WITH_TIMEOUT(requests().size() >= 11, 10000);
        const auto times = requests();
        // Under emulation a tick may come late and the next one on the beat again, and the
        // device may see a request late: single gaps vary, none is missed or doubled, and
        // the typical gap is 500 ms.
        std::vector<std::chrono::milliseconds> gaps;
        for (std::size_t i = 1; i < times.size(); ++i) {
            gaps.push_back(
                std::chrono::duration_cast<std::chrono::milliseconds>(times[i] - times[i - 1]));
            QVERIFY2(gaps.back() > 100ms && gaps.back() < 1200ms,
                     qPrintable(QString::number(gaps.back().count())));
        }
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        const std::chrono::milliseconds median = gaps[gaps.size() / 2];
        const auto mean =
            std::chrono::duration_cast<std::chrono::milliseconds>(times.back() - times.front()) /
            (times.size() - 1);
        qInfo("status requests %lld ms apart (median), %lld ms on average",
              static_cast<long long>(median.count()), static_cast<long long>(mean.count()));
        QVERIFY(median > 400ms && median < 600ms);
        QVERIFY(mean > 400ms && mean < 650ms);
    }

    // What the window shows is what the generator answers: its default settings, then the
    // power-supply flag as it comes and goes.
    void showsTheGeneratorsStatus() {
        QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(*form_, "Label_info_freq")->text(),
                                  QString("100.0000000 MHz"), StatusTimeoutMs);
        QCOMPARE(widget<QLabel>(*form_, "Label_info_power")->text(), QString("10.00 dBm"));
        QCOMPARE(widget<QLabel>(*form_, "Label_info_clk_src")->text(),
                 QString("Internal 10 MHz clock source"));
        QCOMPARE(widget<QLabel>(*form_, "Label_info_control")->text(),
                 QString("Software-controlled"));
        QCOMPARE(widget<QLabel>(*form_, "Label_info_PLL")->text(), QString("PLL active"));
        QCOMPARE(widget<QLabel>(*form_, "Label_info_char_pump")->text(),
                 QString("Charge pump current: 150 uA"));
        QCOMPARE(widget<QLabel>(*form_, "Label_info_power_corr")->text(),
                 QString("Power correction active"));
        QCOMPARE(widget<QLabel>(*form_, "Label_device_power_check")->text(), QString(""));

        generator_->model().setPowerSupply(false);
        QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(*form_, "Label_device_power_check")->text(),
                                  QString("Attach power source"), StatusTimeoutMs);
        generator_->model().setPowerSupply(true);
        QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(*form_, "Label_device_power_check")->text(),
                                  QString(""), StatusTimeoutMs);
    }

    void manualSetArrivesByteForByte_data() {
        QTest::addColumn<QString>("name");
        // The front-panel case first, so the generator is under software control again
        // for what follows.
        QTest::newRow("front panel") << "front panel, external, fallbacks";
        QTest::newRow("12.5 MHz") << "12.5 MHz, 5 dBm";
    }

    void manualSetArrivesByteForByte() {
        QFETCH(QString, name);
        const auto &c = caseNamed(control_cases::manualCases(), qPrintable(name));
        dds::test::fillManualPage(*form_, c);

        clickAndExpect(widget<QPushButton>(*form_, "Button_man_set"), c.reports);
        QCOMPARE(widget<QLineEdit>(*form_, "Edit_man_freq")->text(),
                 QString::fromStdString(c.frequencyAfter));
        QCOMPARE(widget<QLineEdit>(*form_, "Edit_man_power")->text(),
                 QString::fromStdString(c.powerAfter));
        // The generator took the commands: its next answers show them.
        const QString control = c.inputs.controlItem == control_cases::FrontPanel
                                    ? "Front panel-controlled"
                                    : "Software-controlled";
        QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(*form_, "Label_info_control")->text(), control,
                                  StatusTimeoutMs);
        if (c.inputs.controlItem == control_cases::Software) {
            QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(*form_, "Label_info_freq")->text(),
                                      QString("12.5000000 MHz"), StatusTimeoutMs);
            QCOMPARE(widget<QLabel>(*form_, "Label_info_power")->text(), QString("5.00 dBm"));
        }
    }

    void presetsSetArrivesByteForByte() {
        const auto &c = caseNamed(control_cases::presetsCases(), "bounds and fractions");
        dds::test::fillPresetsPage(*form_, c);
        clickAndExpect(widget<QPushButton>(*form_, "Button_presets_set"),
                       control_cases::presetsReports(c));
        QLineEdit *const frequencies[] = {widget<QLineEdit>(*form_, "Edit_presets_1_freq"),
                                          widget<QLineEdit>(*form_, "Edit_presets_2_freq"),
                                          widget<QLineEdit>(*form_, "Edit_presets_3_freq"),
                                          widget<QLineEdit>(*form_, "Edit_presets_4_freq")};
        for (std::size_t n = 0; n < std::size(frequencies); ++n) {
            QCOMPARE(frequencies[n]->text(), QString::fromStdString(c.textsAfter[n].frequency));
            QCOMPARE(generator_->model().state().presetFrequency[n],
                     static_cast<std::uint64_t>(c.sent[n].first));
        }
    }

    void correctionSetArrivesByteForByte_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("off") << "check box cleared";
        QTest::newRow("on") << "initial texts, correction on";
    }

    void correctionSetArrivesByteForByte() {
        QFETCH(QString, name);
        const auto &c = caseNamed(control_cases::correctionCases(), qPrintable(name));
        dds::test::fillCorrectionPage(*form_, c);
        clickAndExpect(widget<QPushButton>(*form_, "Button_corr_set"),
                       control_cases::correctionReports(c));
        const QString state =
            c.inputs.correctionOn ? "Power correction active" : "Power correction inactive";
        QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(*form_, "Label_info_power_corr")->text(), state,
                                  StatusTimeoutMs);
    }

    void pllSetArrivesByteForByte_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("20 x") << "20 x, 125 uA, 320 MHz";
        QTest::newRow("initial") << "initial: 5 x, 150 uA, 400 MHz";
    }

    void pllSetArrivesByteForByte() {
        QFETCH(QString, name);
        const auto &c = caseNamed(control_cases::pllCases(), qPrintable(name));
        dds::test::fillPllPage(*form_, c);
        clickAndExpect(widget<QPushButton>(*form_, "Button_PLL_set"),
                       {control_cases::report(c.pll), control_cases::report(c.sampleClock)});
    }

    // A 10 ms sweep for two seconds: the points reach the generator in sweep order, and
    // none comes after Stop.
    void sweepArrivesInOrderAndStops() {
        const control::SweepInputs inputs{"10", "10", "1", "1", "150"};
        dds::test::fillSweepPage(*form_, inputs);
        const std::size_t first = mark();
        widget<QPushButton>(*form_, "Button_sweep_start")->click();
        QTest::qWait(2000);
        const Clock::time_point stopped = Clock::now();
        widget<QPushButton>(*form_, "Button_sweep_stop")->click();
        QTest::qWait(1000);

        std::vector<UhidOutput> points;
        for (const UhidOutput &output : since(generator_->rawOutputs(), first)) {
            if (output.bytes.size() == protocol::ReportSize &&
                output.bytes[protocol::layout::CodeOffset] == protocol::CMD_OUTPUT)
                points.push_back(output);
        }
        qInfo("%zu sweep points in two seconds", points.size());
        QVERIFY(points.size() >= 50);

        // Points 1, 2, ... 149 MHz, then 1 again: each one later in that sequence than the one
        // before (a point may be left out when the device lags, never sent out of turn).
        constexpr std::uint64_t MHz = 1'000'000'000;
        constexpr std::uint64_t Points = 149;
        std::uint64_t position = 0;
        std::uint64_t skipped = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::vector<std::uint8_t> &bytes = points[i].bytes;
            QCOMPARE(bytes[0], std::uint8_t{0});
            QCOMPARE(int(bytes[7] | bytes[8] << 8), 10'000);
            const std::uint64_t frequency = frequencyOf(bytes);
            QVERIFY2(frequency % MHz == 0 && frequency >= MHz && frequency <= Points * MHz,
                     qPrintable(QString::number(frequency)));
            const std::uint64_t slot = frequency / MHz - 1;
            if (i == 0) {
                QCOMPARE(slot, std::uint64_t{0});
                continue;
            }
            const std::uint64_t step = (slot + Points - position % Points) % Points;
            QVERIFY2(step != 0, "a point was sent twice");
            position += step;
            skipped += step - 1;
        }
        qInfo("%llu points left out", static_cast<unsigned long long>(skipped));
        QVERIFY(skipped * 10 <= points.size());

        // Only a write already under way may land after the click; none after that.
        const auto late = std::count_if(points.begin(), points.end(),
                                        [&](const UhidOutput &p) { return p.at > stopped; });
        QVERIFY2(late <= 1, qPrintable(QString::number(late)));
        QVERIFY(std::none_of(points.begin(), points.end(),
                             [&](const UhidOutput &p) { return p.at > stopped + 200ms; }));
        QVERIFY(!form_->Timer_sweep().isActive());
    }

    // The generator is unplugged while a sweep runs: the reader ends, the window shows
    // "Disconnected", nothing hangs and no error box comes up.
    void unplugDuringSweep() {
        dds::test::fillSweepPage(*form_, {"10", "10", "1", "1", "150"});
        widget<QPushButton>(*form_, "Button_sweep_start")->click();
        QTest::qWait(500);

        // The UI thread must keep turning while the device goes.
        dds::test::EventLoopGap gap(20ms);

        const Clock::time_point unplugged = Clock::now();
        QVERIFY(generator_->unplug());
        QTRY_COMPARE_WITH_TIMEOUT(connectionLine(), QString("Disconnected"), ConnectTimeoutMs);
        qInfo("\"Disconnected\" %lld ms after the unplug",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - unplugged)
                      .count()));
        QCOMPARE(form_->HidDevice(), nullptr);
        QCOMPARE(widget<QLabel>(*form_, "Label_device_power_check")->text(), QString(""));
        QTRY_COMPARE_WITH_TIMEOUT(device::HidController::runningThreads(), 0, ConnectTimeoutMs);
        QTest::qWait(300);
        gap.stop();
        QVERIFY2(gap.longest() < 1s, qPrintable(QString::number(gap.longestMs())));
        QVERIFY(form_->findChildren<QMessageBox *>().isEmpty());
        QVERIFY2(errors_->messages.isEmpty(), qPrintable(errors_->messages.join('\n')));

        widget<QPushButton>(*form_, "Button_sweep_stop")->click();
    }

    // Plugged in again: the kernel's event reaches the window through the libudev monitor,
    // and the window holds the generator again within a second.
    void replugConnectsWithinASecond() {
        const std::size_t first = mark();
        const Clock::time_point plugged = Clock::now();
        std::string error;
        QVERIFY2(generator_->plug(&error), error.c_str());
        QTRY_COMPARE_WITH_TIMEOUT(connectionLine(), QString("Connected"), ConnectTimeoutMs);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - plugged);
        qInfo("connected again %lld ms after the generator was created",
              static_cast<long long>(took.count()));
        QVERIFY(took < ReconnectLimit);
        QCOMPARE(form_->HidDevice()->path(), generator_->hidrawPath());

        // And it is polled and answers as before.
        const auto polled = [&] {
            const auto outputs = since(generator_->rawOutputs(), first);
            return std::any_of(outputs.begin(), outputs.end(), isStatusRequest);
        };
        QTRY_VERIFY_WITH_TIMEOUT(polled(), StatusTimeoutMs);
        generator_->model().setPowerSupply(false);
        QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(*form_, "Label_device_power_check")->text(),
                                  QString("Attach power source"), StatusTimeoutMs);
        generator_->model().setPowerSupply(true);
    }

    void unrelatedDevicesUntouched() {
        for (const UhidDevice *other : {mouse_.get(), nearMiss_.get()}) {
            QVERIFY2(other->outputs().empty(), other->identity().name.c_str());
            QCOMPARE(other->opens(), 0);
        }
        QVERIFY2(errors_->messages.isEmpty(), qPrintable(errors_->messages.join('\n')));
    }

    void cleanupTestCase() {
        form_.reset();
        generator_.reset();
        mouse_.reset();
        nearMiss_.reset();
        errors_.reset();
    }
};

QTEST_MAIN(KernelWindowTest)
#include "tst_kernel_window.moc"
