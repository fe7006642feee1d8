// SPDX-License-Identifier: MIT
#include "app/sweep_display.h"
#include "control/sweep_plan.h"
#include "support/case_rows.h"
#include "support/control_cases.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QTest>
#include <QTimer>

#include <chrono>

using dds::test::widget;

using namespace dds::test;
namespace cc = control_cases;
using namespace std::chrono_literals;

namespace {

// Expected frequencies are in millihertz, so 3 * MHz stands for 3'000'000'000.
constexpr qint64 MHz = 1'000'000'000;

void setSweepTexts(TForm1 &form, const QString &time, const QString &power, const QString &start,
                   const QString &step, const QString &stop) {
    widget<QLineEdit>(form, "Edit_sweep_time")->setText(time);
    widget<QLineEdit>(form, "Edit_sweep_power")->setText(power);
    widget<QLineEdit>(form, "Edit_sweep_start")->setText(start);
    widget<QLineEdit>(form, "Edit_sweep_step")->setText(step);
    widget<QLineEdit>(form, "Edit_sweep_stop")->setText(stop);
}

// Reads the fields in sweepFields() order, which has to be time, power, start, step, stop to match
// the lists built in sequence().
QStringList sweepTexts(TForm1 &form) {
    QStringList texts;
    for (QLineEdit *field : sweepFields(form))
        texts << field->text();
    return texts;
}

Reports outputReports(const QList<qint64> &millihertz, int microwatts) {
    Reports reports;
    for (qint64 f : millihertz)
        reports.push_back(cc::output(f, microwatts));
    return reports;
}

} // namespace

// Follows the sweep from the page to the generator's commands. By default the fixture leaves the
// pacing to the test, which makes each tick by calling Timer_sweepTimer(); the rhythm test asks
// for real pacing.
class SweepTest : public QObject {
    Q_OBJECT
private slots:
    void sequence_data();
    void sequence();
    void timeThatIsNotWholeEndsStart();
    void stopWithoutSweep();
    void stopDropsPointsNotYetWritten();
    void startTwiceKeepsTheRhythm();
    void runsWithoutDeviceAndResumesOnArrival();
    void anotherKindOfSweepShowsAsRunning();
};

void SweepTest::sequence_data() {
    addCaseRows(cc::sweepCases(),
                {"half steps", "bad entries are replaced before the first point"});
}

// Start reads the five fields, writes them back, starts the timer at the interval and
// sends the start; each tick sends the next point.
void SweepTest::sequence() {
    QFETCH(int, row);
    const cc::SweepCase &c = cc::sweepCases()[row];

    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    const auto &in = c.inputs;
    setSweepTexts(form, qText(in.time), qText(in.power), qText(in.start), qText(in.step),
                  qText(in.stop));

    widget<QPushButton>(form, "Button_sweep_start")->click();
    const auto &after = c.textsAfter;
    QCOMPARE(sweepTexts(form),
             (QStringList{qText(after.time), qText(after.power), qText(after.start),
                          qText(after.step), qText(after.stop)}));
    QVERIFY(form.Timer_sweep().isActive());
    QCOMPARE(form.Timer_sweep().interval(), c.interval);
    QVERIFY(noneEnabled(sweepFields(form)));
    QVERIFY(widget<QPushButton>(form, "Button_sweep_start")->isEnabled());
    QVERIFY(widget<QPushButton>(form, "Button_sweep_stop")->isEnabled());
    // The fixture's sweep is paced by hand: each tick is the test's.
    QVERIFY(f.waitForCommands(1));
    // A newer sweep point replaces one not yet written, so each tick waits for its point.
    for (std::size_t sent = 1; sent < c.millihertz.size(); ++sent) {
        form.Timer_sweepTimer();
        QVERIFY(f.waitForCommands(sent + 1));
    }
    QCOMPARE(hexStringList(f.commands()), hexStringList(cc::sweepReports(c)));
}

void SweepTest::timeThatIsNotWholeEndsStart() {
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    widget<QLineEdit>(form, "Edit_sweep_time")->setText("1000.5");

    widget<QPushButton>(form, "Button_sweep_start")->click();
    QCOMPARE(f.errors.messages, QStringList{"'1000.5' is not a valid integer value"});
    QVERIFY(!form.Timer_sweep().isActive());
    QVERIFY(noneEnabled(sweepFields(form)));
    QCOMPARE(form.SweepFrequency(), 0.0);
    auto sent = f.takeCommands();
    QVERIFY(sent);
    QCOMPARE(hexStringList(*sent), QStringList());

    widget<QPushButton>(form, "Button_sweep_stop")->click();
    QVERIFY(allEnabled(sweepFields(form)));
    sent = f.takeCommands();
    QVERIFY(sent);
    QCOMPARE(hexStringList(*sent), QStringList());
    QCOMPARE(f.errors.messages.size(), 1);
}

void SweepTest::stopWithoutSweep() {
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;

    widget<QPushButton>(form, "Button_sweep_stop")->click();
    QVERIFY(!form.Timer_sweep().isActive());
    QVERIFY(allEnabled(sweepFields(form)));
    const auto sent = f.takeCommands();
    QVERIFY(sent);
    QCOMPARE(hexStringList(*sent), QStringList());
}

void SweepTest::stopDropsPointsNotYetWritten() {
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    widget<QLineEdit>(form, "Edit_sweep_time")->setText("60000");
    // Every write now takes longer than the steps below, so the tick's point is still
    // queued when Stop comes.
    f.generator->setWriteDelay(300ms);

    widget<QPushButton>(form, "Button_sweep_start")->click();
    // Long enough for the writer to take the start point, which a newer point would
    // otherwise replace; far shorter than its write.
    QTest::qWait(50);
    form.Timer_sweepTimer();
    widget<QPushButton>(form, "Button_sweep_stop")->click();

    const auto sent = f.takeCommands();
    QVERIFY(sent);
    QVERIFY(sent->size() <= 1);
    for (const dds::protocol::Report &r : *sent)
        QCOMPARE(hexStringList({r}), hexStringList({cc::output(1 * MHz, 10'000)}));
}

// Real time: Start pressed again within the interval must not restart the rhythm.
void SweepTest::startTwiceKeepsTheRhythm() {
    WindowFixture f({.sweepPacing = dds::generator::SweepPacing::Thread});
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    widget<QLineEdit>(form, "Edit_sweep_time")->setText("400");

    widget<QPushButton>(form, "Button_sweep_start")->click();
    QTest::qWait(200);
    widget<QPushButton>(form, "Button_sweep_start")->click();
    QVERIFY(f.waitForCommands(3));
    widget<QPushButton>(form, "Button_sweep_stop")->click();

    const auto entries = f.commandEntries();
    Reports first3;
    for (int i = 0; i < 3; ++i)
        first3.push_back(entries[i].report);
    QCOMPARE(hexStringList(first3),
             hexStringList(outputReports({1 * MHz, 1 * MHz, 2 * MHz}, 10'000)));
    // A restarted timer would tick 600 ms or more after the first Start.
    const auto tick = entries[2].at - entries[0].at;
    QVERIFY2(tick >= 380ms && tick < 580ms,
             qPrintable(QString::number(std::chrono::duration<double, std::milli>(tick).count())));
}

void SweepTest::runsWithoutDeviceAndResumesOnArrival() {
    WindowFixture f({.generator = false});
    TForm1 &form = *f.form;
    widget<QLineEdit>(form, "Edit_sweep_time")->setText("60000");
    QTest::qWait(50); // the start-up device change finds nothing
    QVERIFY(!form.HidDevice());

    widget<QPushButton>(form, "Button_sweep_start")->click();
    QVERIFY(form.Timer_sweep().isActive());
    QVERIFY(noneEnabled(sweepFields(form)));
    QCOMPARE(form.SweepFrequency(), 1.0);
    form.Timer_sweepTimer();
    QCOMPARE(form.SweepFrequency(), 2.0);

    f.generator = f.bus->plugGenerator();
    QVERIFY(f.waitConnected());
    QVERIFY(form.Timer_sweep().isActive());
    form.Timer_sweepTimer();
    QVERIFY(f.waitForCommands(1));
    QCOMPARE(hexStringList(f.commands()), hexStringList({cc::output(3 * MHz, 10'000)}));
}

#include "tst_control_sweep.moc"

// A sweep the page cannot show (a remote client's list sweep): the page shows it running and
// says what it is, below its groups (not in a tooltip); its Stop ends it.
void SweepTest::anotherKindOfSweepShowsAsRunning() {
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    const auto planned = dds::control::planSweep(
        {dds::control::ListSweep{{{1e6L, 0, {}}, {2e6L, -10, {}}}}, 60'000});
    QVERIFY(planned.plan);
    QVERIFY(form.generator().startSweep(*planned.plan));

    QVERIFY(form.Timer_sweep().isActive());
    QVERIFY(noneEnabled(sweepFields(form)));
    const int tab =
        widget<QTabWidget>(form, "PageControl1")->indexOf(widget<QWidget>(form, "Sweep"));
    QCOMPARE(widget<SweepDisplay>(form, "SweepDisplay")->kindText(),
             QString("Running: list sweep, 2 points"));
    QCOMPARE(widget<QTabWidget>(form, "PageControl1")->tabToolTip(tab), QString());
    QVERIFY(f.waitForCommands(1));
    QCOMPARE(hexStringList(f.commands()), hexStringList({cc::output(1 * MHz, 1000)}));

    widget<QPushButton>(form, "Button_sweep_stop")->click();
    QVERIFY(!form.Timer_sweep().isActive());
    QVERIFY(allEnabled(sweepFields(form)));
    QTRY_COMPARE(widget<SweepDisplay>(form, "SweepDisplay")->kindText(),
                 QString("Stopped: list sweep, 2 points"));
}

QTEST_MAIN(SweepTest)
