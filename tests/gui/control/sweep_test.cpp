/*
 * Checks the sweep page of TForm1 from the button click to the reports the fixture's generator
 * receives. Each test builds its own FormFixture, so no window or generator state passes from one
 * to the next. Most ticks are made by calling Timer_sweepTimer() directly;
 * startTwiceKeepsTheRhythm() alone depends on real ones. Commands are written after the click has
 * returned, so a test waits for the connection first and for the expected number of commands
 * before it compares them.
 */
#include "form_fixture.h"

#include <QTest>
#include <QTimer>

#include <chrono>

using namespace control_gui;
using namespace std::chrono_literals;

namespace {

// One megahertz in millihertz, the unit of the expected points: 1.5 MHz is 1'500'000'000.
constexpr qint64 MHz = 1'000'000'000;

void setSweepTexts(TForm1 &form, const QString &time, const QString &power, const QString &start,
                   const QString &step, const QString &stop) {
    form.Edit_sweep_time->setText(time);
    form.Edit_sweep_power->setText(power);
    form.Edit_sweep_start->setText(start);
    form.Edit_sweep_step->setText(step);
    form.Edit_sweep_stop->setText(stop);
}

// The comparisons rely on sweepFields() listing time, power, start, step and stop in the order
// setSweepTexts() takes them.
QStringList sweepTexts(TForm1 &form) {
    QStringList texts;
    for (QLineEdit *field : sweepFields(form))
        texts << field->text();
    return texts;
}

Reports outputReports(const QList<qint64> &millihertz, int microwatts) {
    Reports reports;
    for (qint64 f : millihertz)
        reports.push_back(outputReport(f, microwatts));
    return reports;
}

} // namespace

class SweepTest : public QObject {
    Q_OBJECT
private slots:
    void sequence_data();
    void sequence();
    void badEntriesAreReplacedBeforeTheFirstPoint();
    void timeThatIsNotWholeEndsStart();
    void stopWithoutSweep();
    void stopDropsPointsNotYetWritten();
    void startTwiceKeepsTheRhythm();
    void runsWithoutDeviceAndResumesOnArrival();
};

// Qt Test runs sequence() once per row, and the column names and types must match its QFETCH
// lines. The first point is what Start sends; each later one belongs to one tick. Power is typed
// in dBm and sent in whole microwatts: 10 gives 10'000, 5 gives 3162 and -25 gives 3.
void SweepTest::sequence_data() {
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<int>("microwatts");
    QTest::addColumn<QList<qint64>>("points");

    QList<qint64> initial;
    // A point is sent only while it is below the stop, so 149 is followed by 1. The two points
    // added after the loop prove the wrap.
    for (qint64 f = 1; f <= 149; ++f)
        initial << f * MHz;
    initial << 1 * MHz << 2 * MHz;
    QTest::newRow("initial texts: 150 is never sent") << "10"
                                                      << "1"
                                                      << "1"
                                                      << "150" << 10'000 << initial;
    QTest::newRow("half steps") << "-25"
                                << "1"
                                << "0.5"
                                << "3" << 3
                                << QList<qint64>{1 * MHz,       1'500'000'000, 2 * MHz,
                                                 2'500'000'000, 1 * MHz,       1'500'000'000};
    // After 2 comes 3, which is above 2.5: the sweep returns to the start and does not send the
    // stop itself.
    QTest::newRow("stop between points")
        << "5"
        << "1"
        << "1"
        << "2.5" << 3162 << QList<qint64>{1 * MHz, 2 * MHz, 1 * MHz, 2 * MHz};
    // The start goes out even though it is above the stop. 151 is past 100 too, so each tick sends
    // 150 again.
    QTest::newRow("start above stop")
        << "10"
        << "150"
        << "1"
        << "100" << 10'000 << QList<qint64>{150 * MHz, 150 * MHz, 150 * MHz, 150 * MHz};
    // 1.9 is held as a double just below it, and the product is truncated.
    QTest::newRow("1.9 MHz start")
        << "10"
        << "1.9"
        << "1"
        << "4" << 10'000
        << QList<qint64>{1'899'999'999, 2'899'999'999, 3'899'999'999, 1'899'999'999};
    // Repeated addition of 0.1: 1 + 39 steps lands just below 4.9 and is sent.
    QList<qint64> tenths;
    // k = 0 to 37 covers 1.0 to 4.7 MHz, which still convert to exact values. From 4.8 on the
    // summed error costs one millihertz.
    for (qint64 k = 0; k <= 37; ++k)
        tenths << MHz + k * 100'000'000;
    tenths << 4'799'999'999 << 4'899'999'999 << 1 * MHz << 1'100'000'000;
    QTest::newRow("step 0.1 accumulates") << "10"
                                          << "1"
                                          << "0.1"
                                          << "4.9" << 10'000 << tenths;
}

void SweepTest::sequence() {
    QFETCH(QString, power);
    QFETCH(QString, start);
    QFETCH(QString, step);
    QFETCH(QString, stop);
    QFETCH(int, microwatts);
    QFETCH(QList<qint64>, points);

    FormFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    setSweepTexts(form, "1000", power, start, step, stop);

    form.Button_sweep_start->click();
    QVERIFY(form.Timer_sweep->isActive());
    QCOMPARE(form.Timer_sweep->interval(), 1000);
    QCOMPARE(form.Timer_sweep->timerType(), Qt::PreciseTimer);
    // Only the fields are locked while a sweep runs; Start stays usable because pressing it again
    // is allowed.
    QVERIFY(noneEnabled(sweepFields(form)));
    QVERIFY(form.Button_sweep_start->isEnabled());
    QVERIFY(form.Button_sweep_stop->isEnabled());
    // The ticks are driven by hand from here on.
    form.Timer_sweep->stop();

    QVERIFY(f.waitForCommands(1));
    // A newer sweep point replaces one not yet written, so each tick waits for its point.
    for (qsizetype sent = 1; sent < points.size(); ++sent) {
        // Start has already sent points[0], so after tick number `sent` the generator must hold
        // sent + 1 commands.
        form.Timer_sweepTimer();
        QVERIFY(f.waitForCommands(sent + 1));
    }
    QCOMPARE(toHex(f.commands()), toHex(outputReports(points, microwatts)));
    QCOMPARE(sweepTexts(form), (QStringList{"1000", power, start, step, stop}));
}

void SweepTest::badEntriesAreReplacedBeforeTheFirstPoint() {
    FormFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    // All five entries are numbers the form does not accept, and each is replaced by its own
    // default: 5 becomes 1000, 12 becomes 10, 0 becomes 1, and so on.
    setSweepTexts(form, "5", "12", "0", "0.00000001", "250");

    form.Button_sweep_start->click();
    QCOMPARE(sweepTexts(form), (QStringList{"1000", "10", "1", "1", "150"}));
    QCOMPARE(form.Timer_sweep->interval(), 1000);
    form.Timer_sweep->stop();
    QVERIFY(f.waitForCommands(1));
    form.Timer_sweepTimer();
    QVERIFY(f.waitForCommands(2));
    QCOMPARE(toHex(f.commands()), toHex(outputReports({1 * MHz, 2 * MHz}, 10'000)));
}

// The fields are locked before the time is converted to an integer, so a failed conversion leaves
// them locked with no timer running and SweepFrequency still 0. Pressing Stop is what unlocks
// them.
void SweepTest::timeThatIsNotWholeEndsStart() {
    FormFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    ErrorRecorder errors;
    form.Edit_sweep_time->setText("1000.5");

    form.Button_sweep_start->click();
    QCOMPARE(errors.messages, QStringList{"'1000.5' is not a valid integer value"});
    QVERIFY(!form.Timer_sweep->isActive());
    QVERIFY(noneEnabled(sweepFields(form)));
    QCOMPARE(form.SweepFrequency, 0.0);
    auto sent = f.takeCommands();
    QVERIFY(sent);
    QCOMPARE(toHex(*sent), QString());

    form.Button_sweep_stop->click();
    QVERIFY(allEnabled(sweepFields(form)));
    sent = f.takeCommands();
    QVERIFY(sent);
    QCOMPARE(toHex(*sent), QString());
    QCOMPARE(errors.messages.size(), 1);
}

void SweepTest::stopWithoutSweep() {
    FormFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;

    form.Button_sweep_stop->click();
    QVERIFY(!form.Timer_sweep->isActive());
    QVERIFY(allEnabled(sweepFields(form)));
    const auto sent = f.takeCommands();
    QVERIFY(sent);
    QCOMPARE(toHex(*sent), QString());
}

void SweepTest::stopDropsPointsNotYetWritten() {
    FormFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    // A minute between ticks keeps the real timer out of the test.
    form.Edit_sweep_time->setText("60000");
    // Every write now takes longer than the steps below, so the tick's point is still
    // queued when Stop comes.
    f.generator->setWriteDelay(300ms);

    form.Button_sweep_start->click();
    form.Timer_sweepTimer();
    form.Button_sweep_stop->click();

    const auto sent = f.takeCommands();
    QVERIFY(sent);
    // The start point may already be on its way when Stop comes, so none or one command is
    // accepted. The tick's 2 MHz would fail the comparison below.
    QVERIFY(sent->size() <= 1);
    for (const Report &r : *sent)
        QCOMPARE(toHex({r}), toHex({outputReport(1 * MHz, 10'000)}));
}

// Real time: Start pressed again within the interval must not restart the timer.
void SweepTest::startTwiceKeepsTheRhythm() {
    FormFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    // Expected timeline: 1 MHz at 0 ms, 1 MHz again from the second Start at 200 ms, then 2 MHz
    // from the first timer's tick at 400 ms.
    form.Edit_sweep_time->setText("400");

    form.Button_sweep_start->click();
    QTest::qWait(200);
    form.Button_sweep_start->click();
    QVERIFY(f.waitForCommands(3));
    form.Button_sweep_stop->click();

    const auto entries = f.commandEntries();
    Reports first3;
    for (int i = 0; i < 3; ++i)
        first3.push_back(entries[i].report);
    QCOMPARE(toHex(first3), toHex(outputReports({1 * MHz, 1 * MHz, 2 * MHz}, 10'000)));
    // A restarted timer would tick 600 ms or more after the first Start.
    const auto tick = entries[2].at - entries[0].at;
    QVERIFY2(tick >= 380ms && tick < 580ms,
             qPrintable(QString::number(std::chrono::duration<double, std::milli>(tick).count())));
}

void SweepTest::runsWithoutDeviceAndResumesOnArrival() {
    FormFixture f(false);
    TForm1 &form = *f.form;
    form.Edit_sweep_time->setText("60000");
    QTest::qWait(50); // the start-up device change finds nothing
    QVERIFY(!form.HidDevice);

    form.Button_sweep_start->click();
    QVERIFY(form.Timer_sweep->isActive());
    QVERIFY(noneEnabled(sweepFields(form)));
    QCOMPARE(form.SweepFrequency, 1.0);
    form.Timer_sweepTimer();
    // The sweep advances with no device, so the points at 1 and 2 MHz are passed over, not kept
    // for later.
    QCOMPARE(form.SweepFrequency, 2.0);

    f.generator = f.bus->plugGenerator();
    QVERIFY(f.waitConnected());
    QVERIFY(form.Timer_sweep->isActive());
    form.Timer_sweepTimer();
    QVERIFY(f.waitForCommands(1));
    // The third point is the first command the new generator gets, which shows that the sweep
    // neither restarted nor replayed what was missed.
    QCOMPARE(toHex(f.commands()), toHex({outputReport(3 * MHz, 10'000)}));
}

QTEST_MAIN(SweepTest)
#include "sweep_test.moc"
