// SPDX-License-Identifier: MIT
#include "device/hid_controller.h"
#include "protocol/report.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using dds::test::widget;

using dds::test::WindowFixture;

namespace {

// The storms need the sweep on its own thread, as in the program.
const dds::test::WindowSetup RealPacing{.sweepPacing = dds::generator::SweepPacing::Thread};

std::size_t outputReportCount(const dds::sim::SimulatedGenerator &generator) {
    return dds::test::countReports(generator, dds::protocol::CMD_OUTPUT);
}

} // namespace

class StormTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        QTRY_COMPARE_WITH_TIMEOUT(dds::device::HidController::runningThreads(), 0, 5000);
    }

    // A thousand unplug/replug cycles of the generator, with unrelated devices coming and
    // going, while a 10 ms sweep and the status poll run.
    void plugStormDuringSweep() {
        WindowFixture f(RealPacing);
        auto &bus = f.bus;
        auto &generator = f.generator;
        {
            TForm1 &form = *f.form;
            QTRY_COMPARE(widget<QLabel>(form, "Label_device_conn_check")->text(),
                         QString("Connected"));
            widget<QLineEdit>(form, "Edit_sweep_time")->setText("10");
            form.Button_sweep_startClick();
            QVERIFY(form.Timer_sweep().isActive());

            QElapsedTimer clock;
            clock.start();
            for (int cycle = 0; cycle < 1000; ++cycle) {
                bus->unplugGenerator(generator);
                std::string mouse;
                if (cycle % 3 == 0)
                    mouse = bus->plugDevice(0x046D, 0xC077, L"Mouse");
                QCoreApplication::processEvents();
                bus->plugGenerator(generator);
                if (!mouse.empty())
                    bus->unplugDevice(mouse);
                QCoreApplication::processEvents();
                if (cycle % 50 == 0)
                    QTest::qWait(12); // let sweep ticks and status answers interleave
            }
            qInfo("1000 plug cycles in %lld ms", static_cast<long long>(clock.elapsed()));

            // Plugged in at the end: connected again, the sweep still running and reaching it.
            QTRY_COMPARE(widget<QLabel>(form, "Label_device_conn_check")->text(),
                         QString("Connected"));
            QVERIFY(form.Timer_sweep().isActive());
            const auto before = outputReportCount(*generator);
            QTRY_VERIFY(outputReportCount(*generator) >= before + 5);

            bus->unplugGenerator(generator);
            QTRY_COMPARE(widget<QLabel>(form, "Label_device_conn_check")->text(),
                         QString("Disconnected"));
            QVERIFY(form.HidDevice() == nullptr);
            QTRY_COMPARE_WITH_TIMEOUT(dds::device::HidController::runningThreads(), 0, 5000);
        }
        f.destroyForm();
        QCOMPARE(generator->openCount(), generator->closeCount());
        QVERIFY(f.errors.messages.isEmpty());
    }

    // Writes that fail and status answers that never come: no hang, no error box, and the
    // sweep goes on once writes work again.
    void failingWritesAndSilentGenerator() {
        WindowFixture f(RealPacing);
        auto &generator = f.generator;
        TForm1 &form = *f.form;
        QTRY_COMPARE(widget<QLabel>(form, "Label_device_conn_check")->text(), QString("Connected"));

        generator->setWritesFail(true);
        generator->setWithholdAnswers(true);
        widget<QLineEdit>(form, "Edit_sweep_time")->setText("10");
        form.Button_sweep_startClick();
        form.Button_corr_setClick(); // fourteen writes that fail; stops the sweep
        form.Button_sweep_startClick();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(1200); // two status polls and a hundred sweep ticks into the void
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY(form.Timer_sweep().isActive());
        QCOMPARE(widget<QLabel>(form, "Label_device_conn_check")->text(), QString("Connected"));
        QVERIFY(generator->wireLog().empty());

        generator->setWritesFail(false);
        QTRY_VERIFY(outputReportCount(*generator) >= 5);
        QVERIFY(f.errors.messages.isEmpty());
    }

    // Slow writes: the sweep keeps at most one point waiting, and after Stop no further
    // point reaches the generator.
    void slowWritesDoNotPileUp() {
        WindowFixture f(RealPacing);
        auto &generator = f.generator;
        TForm1 &form = *f.form;
        QTRY_COMPARE(widget<QLabel>(form, "Label_device_conn_check")->text(), QString("Connected"));
        form.Timer_device_read().stop();

        generator->setWriteDelay(std::chrono::milliseconds(40));
        widget<QLineEdit>(form, "Edit_sweep_time")->setText("10");
        form.Button_sweep_startClick();
        QTest::qWait(1000);
        form.Button_sweep_stopClick();
        // At most the point being written and nothing else after Stop.
        const auto atStop = outputReportCount(*generator);
        QTest::qWait(200);
        QVERIFY(outputReportCount(*generator) <= atStop + 1);
        // Roughly one point per write, not a growing queue: 1 s at 40 ms per write.
        QVERIFY2(atStop <= 30, qPrintable(QString::number(atStop)));
        QVERIFY(atStop >= 10);
    }
};

QTEST_MAIN(StormTest)
#include "tst_storm.moc"
