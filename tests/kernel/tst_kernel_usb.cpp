// SPDX-License-Identifier: MIT
// The generator as a USB device on the kernel's own USB stack (a FunctionFS gadget on
// dummy_hcd), with udevd running as on a desktop: what hidapi, dds-ctl and the udev rule see
// of a USB generator, each page's Set byte for byte as SET_REPORT transfers, a sweep, a
// generator that holds a SET_REPORT under and over the host's 5 s control timeout, and an
// unplug by the device controller.

#include "usb_checks.h"

#include "support/event_loop_gap.h"
#include "support/window_controls.h"
#include "support/window_pages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>

using dds::test::widget;

using namespace dds;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Under the host's control timeout the report is taken late; over it the host gives up.
constexpr auto ShortStall = 3000ms;
constexpr auto LongStall = 6000ms;
// dds-ctl gives up on a generator that takes nothing within this, however it hangs.
constexpr auto CtlGiveUpLimit = 15s;
constexpr const char *SetFrequency = "12.5MHz";
constexpr const char *ManualCase = "12.5 MHz, 5 dBm";

// Whether `got` holds lines of `wanted` only, each once, in wanted's order.
bool inOrderOnce(const QStringList &got, const QStringList &wanted) {
    qsizetype next = 0;
    for (const QString &line : got) {
        const qsizetype at = wanted.indexOf(line, next);
        if (at < 0)
            return false;
        next = at + 1;
    }
    return true;
}

} // namespace

class KernelUsbTest : public UsbChecks {
    Q_OBJECT

public:
    KernelUsbTest() : UsbChecks(Hop::Local, "KT-USB-GEN") {}

private:
    QStringList manualSetLines() const {
        return payloadLines(dds::test::caseNamed(control_cases::manualCases(), ManualCase).reports);
    }

    CtlRun runManualSet() const {
        return runCtl({"set", SetFrequency, "5dBm", "--clock", "internal", "--control", "software"},
                      30s);
    }

private slots:
    void initTestCase() { setUp(); }
    void hidrawParentIsTheUsbGenerator() { checkParentChain(); }
    void udevdTagsTheNodeForTheSeat() { checkUdevRule(); }
    void listShowsTheUsbStrings() { checkList(); }
    void statusJsonIsWhatTheGadgetReports() { checkStatusJson(); }

    // A device that holds the Set's first report 3 s: dds-ctl waits, and all three arrive.
    void ctlWaitsForAGeneratorThatHoldsAReport() {
        const std::size_t first = mark();
        gadget_->stallAfterNextStatusRequest(ShortStall);
        const CtlRun run = runManualSet();
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.took >= ShortStall - 500ms);
        QCOMPARE(commandsSince(first), manualSetLines());
    }

    // Held past the host's timeout, a report is lost: dds-ctl exits 1 and says which
    // reports were written and which were not; the gadget has the others, in order, once.
    void ctlSaysWhichReportsAreLost() {
        const std::size_t first = mark();
        const int abandoned = gadget_->abandonedTransfers();
        gadget_->stallAfterNextStatusRequest(LongStall);
        const CtlRun run = runManualSet();
        QTest::qWait(1500);
        const QStringList got = commandsSince(first);
        qInfo().noquote() << "dds-ctl exited" << run.exitCode << "after" << run.took.count()
                          << "ms saying:" << run.err.trimmed() << "| the gadget took" << got.size()
                          << "of 3";
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("not written"), qPrintable(run.err));
        QVERIFY(run.took < CtlGiveUpLimit);
        QVERIFY(gadget_->abandonedTransfers() > abandoned);
        QVERIFY(got.size() < manualSetLines().size());
        QVERIFY2(inOrderOnce(got, manualSetLines()), qPrintable(got.join('\n')));
    }

    // A generator that takes reports and never answers: dds-ctl status gives up in bounded
    // time, saying the generator does not answer.
    void ctlGivesUpOnAGeneratorThatDoesNotAnswer() {
        gadget_->model().setWithholdAnswers(true);
        const CtlRun run = runCtl({"status"}, 30s);
        gadget_->model().setWithholdAnswers(false);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("not answer"), qPrintable(run.err));
        qInfo("dds-ctl status gave up after %lld ms", static_cast<long long>(run.took.count()));
        QVERIFY(run.took < CtlGiveUpLimit);
    }

    // A SCPI client's Manual Set whose first report is lost: the error is queued before
    // *OPC? answers.
    void scpiQueuesAnErrorForALostReport() {
        QProcess server;
        server.start(qEnvironmentVariable("DDS_CTL"), {"serve", "--port", "0"});
        QVERIFY(server.waitForStarted());
        int port = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QString said = QString::fromUtf8(server.peek(4096)) +
                                     QString::fromUtf8(server.readAllStandardError());
                const QRegularExpressionMatch m = QRegularExpression(R"(port (\d+))").match(said);
                if (m.hasMatch())
                    port = m.captured(1).toInt();
                return port > 0;
            }(),
            10000);
        QTcpSocket client;
        client.connectToHost("127.0.0.1", static_cast<quint16>(port));
        QVERIFY(client.waitForConnected(5000));
        const auto ask = [&](const QByteArray &line, int timeoutMs) {
            client.write(line + "\n");
            client.flush();
            QElapsedTimer timer;
            timer.start();
            while (!client.canReadLine() && timer.elapsed() < timeoutMs)
                client.waitForReadyRead(100);
            return QString::fromUtf8(client.readLine()).trimmed();
        };
        QCOMPARE(ask("*OPC?", 10000), QString("1"));
        gadget_->stallFor(LongStall);
        client.write("APPL 12.5MHZ,5,INT\n");
        QCOMPARE(ask("*OPC?", 20000), QString("1"));
        QVERIFY2(ask("SYST:ERR?", 5000).startsWith("-240,"), "no -240 queued");
        client.disconnectFromHost();
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
    }

    void windowConnects() { openWindow(); }

    void setArrivesByteForByte_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        const auto row = [](Page page, const char *name) {
            QTest::newRow(name) << static_cast<int>(page) << QString(name);
        };
        // The front-panel case first, so the generator is under software control after.
        row(Page::Manual, "front panel, external, fallbacks");
        row(Page::Manual, ManualCase);
        row(Page::Presets, "bounds and fractions");
        row(Page::Correction, "check box cleared");
        row(Page::Correction, "initial texts, correction on");
        row(Page::Pll, "20 x, 125 uA, 320 MHz");
        row(Page::Pll, "initial: 5 x, 150 uA, 400 MHz");
    }
    void setArrivesByteForByte() {
        QFETCH(int, page);
        QFETCH(QString, name);
        checkWindowSet(static_cast<Page>(page), qPrintable(name));
    }

    void sweepArrivesInOrder() { checkSweep(SweepSkips::Few); }

    // The generator holds SET_REPORT 3 s while the window sweeps and the user presses Set:
    // the window keeps turning, the Set goes out whole and in order once the generator takes
    // reports again, the points that went stale meanwhile are not sent, nothing is sent twice.
    void windowRidesOutAGeneratorThatHoldsReports() {
        dds::test::fillSweepPage(*form_, {"10", "10", "1", "1", "150"});
        widget<QPushButton>(*form_, "Button_sweep_start")->click();
        QTest::qWait(500);

        dds::test::EventLoopGap gap(10ms);

        const std::size_t first = mark();
        const int abandoned = gadget_->abandonedTransfers();
        const Clock::time_point stalled = Clock::now();
        gadget_->stallFor(ShortStall);
        QTest::qWait(300);
        dds::test::fillManualPage(*form_,
                                  dds::test::caseNamed(control_cases::manualCases(), ManualCase));
        widget<QPushButton>(*form_, "Button_man_set")->click();
        QTest::qWait(static_cast<int>((ShortStall + 1500ms).count()));
        gap.stop();
        widget<QPushButton>(*form_, "Button_sweep_stop")->click();
        QTest::qWait(300);

        qInfo("longest event-loop gap while the generator held reports: %lld ms", gap.longestMs());
        QVERIFY(gap.longest() < 100ms);
        QCOMPARE(gadget_->abandonedTransfers(), abandoned);

        const auto reports = gadget_->reports();
        const QStringList set = manualSetLines();
        const QStringList got = commandsSince(first);
        const qsizetype at = got.indexOf(set.front());
        QVERIFY2(at >= 0, qPrintable(got.join('\n')));
        QCOMPARE(got.mid(at, set.size()), set);
        QCOMPARE(got.count(set.front()), 1);

        // What the generator took in the first 300 ms after it took reports again: had the
        // stale points been kept, the ~300 points of the stall would come at once.
        const Clock::time_point resumed = stalled + ShortStall;
        const auto burst = std::count_if(
            reports.begin() + static_cast<std::ptrdiff_t>(first), reports.end(),
            [&](const dds::kernel_test::GadgetReport &r) {
                return r.at >= resumed && r.at < resumed + 300ms && r.bytes[0] == 0x20;
            });
        qInfo("sweep points taken in the 300 ms after the hold: %lld",
              static_cast<long long>(burst));
        QVERIFY(burst <= 60);
        for (qsizetype i = 1; i < got.size(); ++i)
            QVERIFY2(got[i] != got[i - 1], "a report was sent twice");
    }

    // Held past the host's timeout: the write fails and the window's wire log says which
    // report was not written; the window goes on and polls the generator again.
    void windowLogsALostReport() {
        const std::size_t first = mark();
        const int abandoned = gadget_->abandonedTransfers();
        gadget_->stallFor(LongStall);
        QTest::qWait(100);
        widget<QPushButton>(*form_, "Button_man_set")->click();
        QTest::qWait(static_cast<int>((LongStall + 1500ms).count()));
        QFile log(wireLogPath_);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY2(text.contains(QRegularExpression("# .*write failed")),
                 qPrintable(text.right(2000)));
        QVERIFY2(inOrderOnce(commandsSince(first), manualSetLines()),
                 qPrintable(commandsSince(first).join('\n')));
        QVERIFY(gadget_->abandonedTransfers() > abandoned);
        QCOMPARE(connectionLine(), QString("Connected"));
        const std::size_t after = mark();
        QTRY_VERIFY_WITH_TIMEOUT(mark() > after, 3000);
        QVERIFY(form_->findChildren<QMessageBox *>().isEmpty());
    }

    void unplugDuringSweep() { checkUnplugDuringSweep(); }
    void replugIsTakenBackWithinTwoSeconds() { checkReplug(); }
    void cleanupTestCase() { tearDown(); }
};

QTEST_MAIN(KernelUsbTest)
#include "tst_kernel_usb.moc"
