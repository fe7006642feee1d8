// SPDX-License-Identifier: MIT
// Finding, holding and giving back the generator: start-up with and without one, plug and
// unplug, other HID devices, near misses, two generators, closing, and a generator that
// cannot be opened.

#include "device/hid_controller.h"
#include "protocol/report.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

using dds::test::widget;

using namespace dds;

namespace {

// Follows the window's hold on the generator while simulated HID devices come and go, through the
// connection and power labels, the tooltip, the warning boxes and the generator's open and close
// counts. Each test starts from an empty bus, plugs what it needs, creates the window and then
// waits for a running total of device changes before it looks at the result. Opens are checked
// right after such a wait, but closes during operation happen later on a writer thread and are
// polled for, at most this many milliseconds. Destroying the window must finish the close, so the
// counts are read there without waiting.
constexpr int WaitMs = 5000;

QString connectionLine(const TForm1 &form) {
    return widget<QLabel>(form, "Label_device_conn_check")->text();
}

QString powerLine(const TForm1 &form) {
    return widget<QLabel>(form, "Label_device_power_check")->text();
}

// Takes a default-constructed output report as the status request and counts the entries equal to
// it. The count covers the whole log, so tests clear the log before the poll they want to see.
int statusRequests(const sim::SimulatedGenerator &generator) {
    int count = 0;
    for (const sim::WireEntry &entry : generator.wireLog())
        count += entry.report == protocol::OutputReport{} ? 1 : 0;
    return count;
}

// Finds each message box that is a child of the form, shown or not. A closed box still counts
// until it is deleted.
QList<QMessageBox *> warnings(const TForm1 &form) {
    return form.findChildren<QMessageBox *>();
}

class WindowConnectionTest : public QObject {
    Q_OBJECT

private slots:
    // The bus starts empty and the form is left to the test, because what is plugged in before
    // createForm() is part of each case.
    void init() { harness = std::make_unique<test::WindowFixture>(test::EmptyBus); }
    void cleanup() { harness.reset(); }

    void startWithoutGenerator() {
        TForm1 &form = harness->createForm();
        // The first device change waits for the event loop.
        QCOMPARE(harness->deviceChanges, 0);
        // These are the texts the form starts with; the power line is cleared only by the first
        // device change, as checked below.
        QCOMPARE(connectionLine(form), QString("Disconnected"));
        QCOMPARE(powerLine(form), QString("Attach power source"));

        QVERIFY(harness->waitForDeviceChanges(1));
        QCOMPARE(connectionLine(form), QString("Disconnected"));
        QCOMPARE(powerLine(form), QString(""));
        QCOMPARE(form.HidDevice(), nullptr);
        // isVisibleTo() asks whether the pages would show if the form did, so the answer does not
        // depend on the form being on screen.
        QVERIFY(widget<QTabWidget>(form, "PageControl1")->isVisibleTo(&form));
        QCOMPARE(widget<QLabel>(form, "Label_device_conn_check")->toolTip(), QString());
    }

    void startWithGenerator() {
        auto generator = harness->bus->plugGenerator(
            std::make_shared<sim::SimulatedGenerator>(L"SN-4711", 0x1234));
        TForm1 &form = harness->createForm();
        QCOMPARE(connectionLine(form), QString("Disconnected"));
        QCOMPARE(powerLine(form), QString("Attach power source"));
        // Creating the window must not open the generator; that waits for the first device change.
        QCOMPARE(generator->openCount(), 0);

        QVERIFY(harness->waitForDeviceChanges(1));
        QCOMPARE(connectionLine(form), QString("Connected"));
        QVERIFY(form.HidDevice());
        QCOMPARE(generator->openCount(), 1);
        QVERIFY2(widget<QLabel>(form, "Label_device_conn_check")
                     ->toolTip()
                     .endsWith("(Ver=1.2.3.4, SN=SN-4711)"),
                 qPrintable(widget<QLabel>(form, "Label_device_conn_check")->toolTip()));
        // The label must be wide enough for its text, or "Connected" would be cut off.
        QVERIFY(widget<QLabel>(form, "Label_device_conn_check")->sizeHint().width() <=
                widget<QLabel>(form, "Label_device_conn_check")->width());
        // The poll is answered and the answer shown.
        QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(form, "Label_info_freq")->text(),
                                  QString("100.0000000 MHz"), WaitMs);
        QCOMPARE(powerLine(form), QString(""));
    }

    void unitListAfterStart() {
        TForm1 &form = harness->createForm();
        // Checked straight after creation, with no generator and no turn of the event loop: the
        // list must not depend on either.
        QCOMPARE(widget<QComboBox>(form, "ComboBox_man_unit")->count(), 3);
        QCOMPARE(widget<QComboBox>(form, "ComboBox_man_unit")->itemText(0), QString("Hz"));
        QCOMPARE(widget<QComboBox>(form, "ComboBox_man_unit")->itemText(1), QString("kHz"));
        QCOMPARE(widget<QComboBox>(form, "ComboBox_man_unit")->itemText(2), QString("MHz"));
        QCOMPARE(widget<QComboBox>(form, "ComboBox_man_unit")->currentIndex(), 2);
        QCOMPARE(widget<QComboBox>(form, "ComboBox_man_unit")->currentText(), QString("MHz"));
    }

    void plugAndUnplug() {
        TForm1 &form = harness->createForm();
        QVERIFY(harness->waitForDeviceChanges(1));
        QCOMPARE(connectionLine(form), QString("Disconnected"));

        auto generator = harness->bus->plugGenerator();
        // The number is a total since the start: 1 for the start itself, 2 after plugging in, 3
        // after unplugging.
        QVERIFY(harness->waitForDeviceChanges(2));
        QCOMPARE(connectionLine(form), QString("Connected"));
        QCOMPARE(generator->openCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(powerLine(form), QString(""), WaitMs);
        // The line is empty already, so an empty line after the unplug would prove nothing. With
        // this text in it, the check shows that the unplug clears it.
        widget<QLabel>(form, "Label_device_power_check")->setText("stale");

        harness->bus->unplugGenerator(generator);
        QVERIFY(harness->waitForDeviceChanges(3));
        QCOMPARE(connectionLine(form), QString("Disconnected"));
        QCOMPARE(powerLine(form), QString(""));
        QCOMPARE(form.HidDevice(), nullptr);
        QCOMPARE(widget<QLabel>(form, "Label_device_conn_check")->toolTip(), QString());
        // Closed by its writer thread once the check-in's drain is over.
        QTRY_COMPARE_WITH_TIMEOUT(generator->closeCount(), 1, WaitMs);

        // Nothing is sent any more.
        generator->clearWireLog();
        // Calls the poll's handler directly instead of waiting for the timer.
        form.Timer_device_readTimer();
        // That something is not sent can only be seen by giving it time to arrive.
        QTest::qWait(50);
        QVERIFY(generator->wireLog().empty());
    }

    // Another HID device coming or going checks the generator in and out once each time,
    // and the line stays "Connected".
    void unrelatedDeviceWhileConnected() {
        auto generator = harness->bus->plugGenerator();
        TForm1 &form = harness->createForm();
        QVERIFY(harness->waitForDeviceChanges(1));
        QCOMPARE(generator->openCount(), 1);
        QCOMPARE(generator->closeCount(), 0);

        const std::string mouse = harness->bus->plugDevice(0x046D, 0xC077, L"Mouse");
        QVERIFY(harness->waitForDeviceChanges(2));
        QCOMPARE(connectionLine(form), QString("Connected"));
        // Opens run one ahead of closes: 1 and 0 at the start, 2 and 1 after the mouse arrives, 3
        // and 2 after it leaves. One is thus held at each step.
        QCOMPARE(generator->openCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(generator->closeCount(), 1, WaitMs);

        harness->bus->unplugDevice(mouse);
        QVERIFY(harness->waitForDeviceChanges(3));
        QCOMPARE(connectionLine(form), QString("Connected"));
        QCOMPARE(generator->openCount(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(generator->closeCount(), 2, WaitMs);

        // Still in use: a poll reaches it.
        form.Timer_device_read().stop();
        generator->clearWireLog();
        form.Timer_device_readTimer();
        QTRY_COMPARE_WITH_TIMEOUT(statusRequests(*generator), 1, WaitMs);
    }

    void nearMissesIgnored_data() {
        QTest::addColumn<int>("vendorId");
        QTest::addColumn<int>("productId");
        constexpr int vendor = protocol::GeneratorVendorId;
        constexpr int product = protocol::GeneratorProductId;
        QTest::newRow("vendor matches, product does not") << vendor << product - 1;
        QTest::newRow("product matches, vendor does not") << vendor + 1 << product;
        // Both numbers are right but in the wrong places, which catches a comparison that mixes up
        // the two fields.
        QTest::newRow("identifiers swapped") << product << vendor;
        QTest::newRow("neither") << 0x046D << 0xC077;
    }

    void nearMissesIgnored() {
        QFETCH(int, vendorId);
        QFETCH(int, productId);
        // The table holds int; the casts bring the values back to the 16 bits of a USB identifier.
        harness->bus->plugDevice(static_cast<std::uint16_t>(vendorId),
                                 static_cast<std::uint16_t>(productId), L"DDS lookalike");
        TForm1 &form = harness->createForm();
        QVERIFY(harness->waitForDeviceChanges(1));
        QCOMPARE(connectionLine(form), QString("Disconnected"));
        QCOMPARE(form.HidDevice(), nullptr);
        // A lookalike is no failed open, so it must not raise a warning either.
        QVERIFY(warnings(form).isEmpty());
    }

    // The first generator in the list is held; the second is never opened.
    void twoGenerators() {
        // The order of plugging in matters: the first one is expected to be held.
        auto first = harness->bus->plugGenerator();
        auto second =
            harness->bus->plugGenerator(std::make_shared<sim::SimulatedGenerator>(L"SIM-0002"));
        TForm1 &form = harness->createForm();
        QVERIFY(harness->waitForDeviceChanges(1));
        QCOMPARE(connectionLine(form), QString("Connected"));
        QCOMPARE(first->openCount(), 1);
        QCOMPARE(second->openCount(), 0);
        QVERIFY(widget<QLabel>(form, "Label_device_conn_check")->toolTip().contains("SN=SIM-0001"));

        form.Timer_device_read().stop();
        first->clearWireLog();
        form.Timer_device_readTimer();
        QTRY_COMPARE_WITH_TIMEOUT(statusRequests(*first), 1, WaitMs);
        // Looks at the whole log of the second generator, which was never cleared, so nothing may
        // have reached it since it was plugged in.
        QVERIFY(second->wireLog().empty());

        // A third device arriving changes nothing about which one is held.
        harness->bus->plugDevice(0x046D, 0xC077);
        QVERIFY(harness->waitForDeviceChanges(2));
        // The device change checks the held generator in and out again, and the new open must go
        // to the same one.
        QCOMPARE(first->openCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(first->closeCount(), 1, WaitMs);
        QCOMPARE(second->openCount(), 0);

        harness->destroyForm();
        // Two opens, two closes: the last one comes from destroying the form and must be done when
        // that returns.
        QCOMPARE(first->closeCount(), 2);
        QCOMPARE(second->closeCount(), 0);
    }

    void closeWhileConnected() {
        auto generator = harness->bus->plugGenerator();
        harness->createForm();
        QVERIFY(harness->waitForDeviceChanges(1));
        QCOMPARE(generator->closeCount(), 0);
        harness->destroyForm();
        QCOMPARE(generator->openCount(), 1);
        QCOMPARE(generator->closeCount(), 1);
        // The controllers' threads must have ended with the form; one left running could touch the
        // bus after the harness is gone.
        QCOMPARE(device::HidController::runningThreads(), 0);
    }

    void closeWhileDisconnected() {
        auto generator = harness->bus->plugGenerator();
        harness->createForm();
        QVERIFY(harness->waitForDeviceChanges(1));
        harness->bus->unplugGenerator(generator);
        QVERIFY(harness->waitForDeviceChanges(2));
        // Waits for the unplug's own close, so that the count after destroyForm() can show a
        // second one.
        QTRY_COMPARE_WITH_TIMEOUT(generator->closeCount(), 1, WaitMs);
        harness->destroyForm();
        // The generator was given back at the unplug, and closing the window must not close it
        // again.
        QCOMPARE(generator->closeCount(), 1);
        QCOMPARE(device::HidController::runningThreads(), 0);
    }

    // A generator that is there but cannot be opened: "Disconnected", the reason on the
    // tooltip, and one warning that does not block, however many device changes follow.
    void generatorThatCannotBeOpened() {
        const std::string reason = "Permission denied: install packaging/70-dds-panel.rules";
        // Set before the window exists, so that the very first attempt to open fails.
        harness->script->failOpens(reason);
        auto generator = harness->bus->plugGenerator();
        TForm1 &form = harness->createForm();
        QVERIFY(harness->waitForDeviceChanges(1));
        QCOMPARE(connectionLine(form), QString("Disconnected"));
        QCOMPARE(powerLine(form), QString(""));
        QCOMPARE(form.HidDevice(), nullptr);
        QCOMPARE(widget<QLabel>(form, "Label_device_conn_check")->toolTip(),
                 QString::fromStdString(reason));
        QCOMPARE(warnings(form).size(), 1);
        QMessageBox *warning = warnings(form).first();
        // Shown, yet not modal: the user can go on working in the window, and the test goes on
        // without answering the box.
        QVERIFY(warning->isVisible());
        QVERIFY(!warning->isModal());
        QCOMPARE(warning->windowModality(), Qt::NonModal);
        QVERIFY(warning->informativeText().contains(QString::fromStdString(reason)));

        // Brings a device change that has nothing to do with the generator. The open is still
        // refused, but the failure has been reported and must not add a second box.
        const std::string mouse = harness->bus->plugDevice(0x046D, 0xC077);
        QVERIFY(harness->waitForDeviceChanges(2));
        QCOMPARE(warnings(form).size(), 1);
        QCOMPARE(widget<QLabel>(form, "Label_device_conn_check")->toolTip(),
                 QString::fromStdString(reason));

        // Fixed: the next device change connects and the reason goes.
        harness->script->failOpens("");
        // Taking the mouse away only serves as the next device change; the generator stayed
        // plugged in all along.
        harness->bus->unplugDevice(mouse);
        QVERIFY(harness->waitForDeviceChanges(3));
        QCOMPARE(connectionLine(form), QString("Connected"));
        QVERIFY(widget<QLabel>(form, "Label_device_conn_check")->toolTip().contains("SN=SIM-0001"));
        // The refused attempts are not in the count, so this is the first open that worked.
        QCOMPARE(generator->openCount(), 1);
        // The refusal is told by the warning box and the tooltip alone and never reaches the error
        // box.
        QVERIFY(harness->errors.messages.isEmpty());
    }

    // Unplugged and plugged in again while still failing: a new attachment, a new warning.
    void openFailureWarnedAgainAfterReplug() {
        harness->script->failOpens("Permission denied");
        auto generator = harness->bus->plugGenerator();
        TForm1 &form = harness->createForm();
        QVERIFY(harness->waitForDeviceChanges(1));
        QCOMPARE(warnings(form).size(), 1);
        warnings(form).first()->close();
        // The closed box is deleted through the event loop. Waiting until none is left makes sure
        // that the one counted at the end is new.
        QTRY_COMPARE_WITH_TIMEOUT(warnings(form).size(), 0, WaitMs);

        harness->bus->unplugGenerator(generator);
        QVERIFY(harness->waitForDeviceChanges(2));
        QCOMPARE(widget<QLabel>(form, "Label_device_conn_check")->toolTip(), QString());
        // The same generator object returns with the failure still set, so only the unplugging in
        // between makes it a new attachment.
        harness->bus->plugGenerator(generator);
        QVERIFY(harness->waitForDeviceChanges(3));
        QCOMPARE(warnings(form).size(), 1);
    }

private:
    // Replaced before each test and reset after it, so no bus, script or form carries over to the
    // next.
    std::unique_ptr<test::WindowFixture> harness;
};

} // namespace

QTEST_MAIN(WindowConnectionTest)
#include "tst_window_connection.moc"
