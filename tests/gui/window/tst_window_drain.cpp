// SPDX-License-Identifier: MIT
// A Set is never cut in half by a check-in: with slow writes, the reports already issued
// still reach the generator, in order, when another HID device arrives or the window closes
// right after the Set; a generator unplugged mid-Set hangs nothing, and none of the Set's
// reports reaches a generator plugged in afterwards.

#include "device/device_session.h"
#include "device/hid_controller.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>

using dds::test::widget;

using namespace dds;
using namespace std::chrono_literals;

namespace {

constexpr int WaitMs = 5000;
constexpr auto SlowWrite = 8ms;
constexpr std::size_t CorrectionSetReports = 14;

using test::commands;
using test::Reports;

void press(TForm1 &form, const char *button) {
    QPushButton *set = form.findChild<QPushButton *>(button);
    QVERIFY2(set, button);
    set->click();
}

// Waits until everything submitted to the held generator so far has been written.
[[nodiscard]] bool allWritten(TForm1 &form) {
    if (!form.HidDevice())
        return false;
    bool written = false;
    form.HidDevice()->whenWritten(&form, [&] { written = true; });
    return QTest::qWaitFor([&] { return written; }, WaitMs);
}

class WindowDrainTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        harness = std::make_unique<test::WindowFixture>(test::EmptyBus);
        generator = harness->bus->plugGenerator();
    }
    void cleanup() {
        harness.reset();
        QCOMPARE(device::HidController::runningThreads(), 0);
    }

    // Another HID device arrives right after the Set: the generator is checked in and out
    // while the Set is being written. A Set pressed after that goes behind it.
    void setSurvivesAnUnrelatedDeviceArriving() {
        const Reports correction = reference("Button_corr_set");
        const Reports manual = reference("Button_man_set");
        QCOMPARE(correction.size(), CorrectionSetReports);

        TForm1 &form = connectedForm();
        generator->setWriteDelay(SlowWrite);
        press(form, "Button_corr_set");
        harness->bus->plugDevice(0x046D, 0xC077, L"Mouse");
        QVERIFY(harness->waitForDeviceChanges(2));
        QCOMPARE(generator->openCount(), 2);
        QVERIFY(commands(*generator).size() < CorrectionSetReports); // mid-Set indeed
        press(form, "Button_man_set");

        QVERIFY(allWritten(form));
        Reports expected = correction;
        expected.insert(expected.end(), manual.begin(), manual.end());
        QCOMPARE(test::hexStringList(commands(*generator)), test::hexStringList(expected));
    }

    void setSurvivesTheWindowClosing_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("correction") << "Button_corr_set";
        QTest::newRow("presets") << "Button_presets_set";
        QTest::newRow("manual") << "Button_man_set";
        QTest::newRow("PLL") << "Button_PLL_set";
    }

    void setSurvivesTheWindowClosing() {
        QFETCH(QString, button);
        const Reports expected = reference(qPrintable(button));

        TForm1 &form = connectedForm();
        generator->setWriteDelay(SlowWrite);
        press(form, qPrintable(button));
        form.close();
        QElapsedTimer closing;
        closing.start();
        harness->destroyForm();
        QVERIFY(closing.elapsed() <
                std::chrono::milliseconds(device::DrainDeadline + device::DrainGrace).count());
        QCOMPARE(test::hexStringList(commands(*generator)), test::hexStringList(expected));
        QCOMPARE(generator->closeCount(), 1);
    }

    void unpluggedMidSetReachesNoLaterGenerator_data() {
        QTest::addColumn<bool>("sameGenerator");
        QTest::newRow("the same generator plugged in again") << true;
        QTest::newRow("another generator plugged in") << false;
    }

    void unpluggedMidSetReachesNoLaterGenerator() {
        QFETCH(bool, sameGenerator);
        const Reports correction = reference("Button_corr_set");

        TForm1 &form = connectedForm();
        generator->setWriteDelay(SlowWrite);
        press(form, "Button_corr_set");
        QVERIFY(QTest::qWaitFor([&] { return commands(*generator).size() >= 3; }, WaitMs));
        QElapsedTimer unplugged;
        unplugged.start();
        harness->bus->unplugGenerator(generator);
        QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(form, "Label_device_conn_check")->text(),
                                  QString("Disconnected"), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(device::HidController::runningThreads(), 0, WaitMs);
        QVERIFY(unplugged.elapsed() < 1000);
        const Reports beforeUnplug = commands(*generator);
        QVERIFY(beforeUnplug.size() < CorrectionSetReports);
        QCOMPARE(test::hexStringList(beforeUnplug),
                 test::hexStringList(
                     Reports(correction.begin(), correction.begin() + beforeUnplug.size())));

        const auto later = sameGenerator
                               ? harness->bus->plugGenerator(generator)
                               : harness->bus->plugGenerator(
                                     std::make_shared<sim::SimulatedGenerator>(L"SIM-0002"));
        QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(form, "Label_device_conn_check")->text(),
                                  QString("Connected"), WaitMs);
        form.Timer_device_readTimer(); // something for the new check-out to write
        QVERIFY(allWritten(form));
        QTest::qWait(50);
        QCOMPARE(test::hexStringList(commands(*later)),
                 test::hexStringList(sameGenerator ? beforeUnplug : Reports{}));
        QVERIFY(!later->wireLog().empty());
        QVERIFY(harness->errors.messages.isEmpty());
    }

private:
    TForm1 &connectedForm() {
        TForm1 &form = harness->createForm();
        [&] { QVERIFY(harness->waitForDeviceChanges(1)); }();
        form.Timer_device_read().stop();
        return form;
    }

    // What a Set sends, pressed on an undisturbed window over a quick generator.
    static Reports reference(const char *button) {
        test::WindowFixture quiet(test::EmptyBus);
        auto undisturbed = quiet.bus->plugGenerator();
        TForm1 &form = quiet.createForm();
        if (!quiet.waitForDeviceChanges(1))
            return {};
        press(form, button);
        if (!allWritten(form))
            return {};
        return commands(*undisturbed);
    }

    std::unique_ptr<test::WindowFixture> harness;
    std::shared_ptr<sim::SimulatedGenerator> generator;
};

} // namespace

QTEST_MAIN(WindowDrainTest)
#include "tst_window_drain.moc"
