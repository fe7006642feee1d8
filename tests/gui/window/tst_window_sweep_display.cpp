// SPDX-License-Identifier: MIT
// The Sweep page's display of the running sweep, whoever started it: its kind, the current
// point, point k of n and the run, the time since its start and the strip, at most 30
// redraws a second.
#include "app/sweep_display.h"
#include "app/sweep_strip.h"
#include "control/sweep_plan.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTest>

#include <optional>
#include <vector>

using namespace dds;
using namespace dds::test;

namespace {

// What the display shows after the start and after each tick.
struct Shown {
    QString frequency;
    QString power;
    QString place;
    double strip; // where the mark stands, 0 at the first value to 1 at the last
};

struct KindCase {
    const char *name;
    // The page's own sweep from these fields (Start pressed), or a plan started as the SCPI
    // and dds-ctl front ends start theirs.
    std::optional<control::SweepInputs> fields;
    control::SweepDefinition definition;
    QString kind;
    std::vector<Shown> shown;
    bool endsByItself = false;
};

control::SweepDefinition triangleTwice() {
    control::SweepDefinition definition{
        control::PointsSweep{1e6L, 3e6L, 3, control::SweepSpacing::Linear, 0}, 60'000};
    definition.shape = control::SweepShape::Triangle;
    definition.runs = 2;
    return definition;
}

control::SweepDefinition downward() {
    control::SweepDefinition definition{
        control::PointsSweep{1e6L, 3e6L, 3, control::SweepSpacing::Linear, -10}, 60'000};
    definition.direction = control::SweepDirection::Down;
    return definition;
}

const std::vector<KindCase> &kindCases() {
    static const std::vector<KindCase> cases = {
        {"page's own",
         control::SweepInputs{"60000", "0", "1", "1", "4"},
         {},
         "step frequency sweep, 3 points",
         {{"1.0000000 MHz", "0.00 dBm", "Point 1 of 3, run 1", 0.0},
          {"2.0000000 MHz", "0.00 dBm", "Point 2 of 3, run 1", 0.5},
          {"3.0000000 MHz", "0.00 dBm", "Point 3 of 3, run 1", 1.0},
          {"1.0000000 MHz", "0.00 dBm", "Point 1 of 3, run 2", 0.0}}},
        // Back and forth: the strip spans the lowest to the highest.
        {"list",
         std::nullopt,
         {control::ListSweep{{{5e6L, 0, {}}, {1e6L, -10, {}}, {3e6L, -20, {}}}}, 60'000},
         "list sweep, 3 points",
         {{"5.0000000 MHz", "0.00 dBm", "Point 1 of 3, run 1", 1.0},
          {"1.0000000 MHz", "-10.00 dBm", "Point 2 of 3, run 1", 0.0},
          {"3.0000000 MHz", "-20.00 dBm", "Point 3 of 3, run 1", 0.5},
          {"5.0000000 MHz", "0.00 dBm", "Point 1 of 3, run 2", 1.0}}},
        // One frequency: the strip runs over the powers.
        {"level",
         std::nullopt,
         {control::LevelSweep{100e6L, -20, -10, 5}, 60'000},
         "level sweep, 3 points",
         {{"100.0000000 MHz", "-20.00 dBm", "Point 1 of 3, run 1", 0.0},
          {"100.0000000 MHz", "-15.09 dBm", "Point 2 of 3, run 1", 0.491},
          {"100.0000000 MHz", "-10.00 dBm", "Point 3 of 3, run 1", 1.0}}},
        // A log strip: 10 MHz halfway from 1 to 100 MHz.
        {"log",
         std::nullopt,
         {control::PointsSweep{1e6L, 100e6L, 3, control::SweepSpacing::Logarithmic, 10}, 60'000},
         "log frequency sweep, 3 points",
         {{"1.0000000 MHz", "10.00 dBm", "Point 1 of 3, run 1", 0.0},
          {"10.0000000 MHz", "10.00 dBm", "Point 2 of 3, run 1", 0.5},
          {"100.0000000 MHz", "10.00 dBm", "Point 3 of 3, run 1", 1.0}}},
        // Going down, the strip runs from the first point (the highest) to the last.
        {"down",
         std::nullopt,
         downward(),
         "linear frequency sweep, 3 points, down",
         {{"3.0000000 MHz", "-10.00 dBm", "Point 1 of 3, run 1", 0.0},
          {"2.0000000 MHz", "-10.00 dBm", "Point 2 of 3, run 1", 0.5},
          {"1.0000000 MHz", "-10.00 dBm", "Point 3 of 3, run 1", 1.0}}},
        // Up and back, twice, ending where it began: 9 points in all, then stopped.
        {"triangle",
         std::nullopt,
         triangleTwice(),
         "linear frequency sweep, 3 points, triangle, 2 runs",
         {{"1.0000000 MHz", "0.00 dBm", "Point 1 of 5, run 1 of 2", 0.0},
          {"2.0000000 MHz", "0.00 dBm", "Point 2 of 5, run 1 of 2", 0.5},
          {"3.0000000 MHz", "0.00 dBm", "Point 3 of 5, run 1 of 2", 1.0},
          {"2.0000000 MHz", "0.00 dBm", "Point 4 of 5, run 1 of 2", 0.5},
          {"1.0000000 MHz", "0.00 dBm", "Point 1 of 5, run 2 of 2", 0.0},
          {"2.0000000 MHz", "0.00 dBm", "Point 2 of 5, run 2 of 2", 0.5},
          {"3.0000000 MHz", "0.00 dBm", "Point 3 of 5, run 2 of 2", 1.0},
          {"2.0000000 MHz", "0.00 dBm", "Point 4 of 5, run 2 of 2", 0.5},
          {"1.0000000 MHz", "0.00 dBm", "Point 5 of 5, run 2 of 2", 0.0}},
         true},
    };
    return cases;
}

SweepDisplay &displayOf(TForm1 &form) {
    return *widget<SweepDisplay>(form, "SweepDisplay");
}

void setSweepFields(TForm1 &form, const control::SweepInputs &fields) {
    widget<QLineEdit>(form, "Edit_sweep_time")->setText(QString::fromStdString(fields.time));
    widget<QLineEdit>(form, "Edit_sweep_power")->setText(QString::fromStdString(fields.power));
    widget<QLineEdit>(form, "Edit_sweep_start")->setText(QString::fromStdString(fields.start));
    widget<QLineEdit>(form, "Edit_sweep_step")->setText(QString::fromStdString(fields.step));
    widget<QLineEdit>(form, "Edit_sweep_stop")->setText(QString::fromStdString(fields.stop));
}

// Starts the case's sweep as its front end would; false when it was refused.
bool startCase(TForm1 &form, const KindCase &c) {
    if (c.fields) {
        setSweepFields(form, *c.fields);
        widget<QPushButton>(form, "Button_sweep_start")->click();
        return form.Timer_sweep().isActive();
    }
    const control::SweepPlanResult planned = control::planSweep(c.definition);
    return planned.plan && form.generator().startSweep(*planned.plan);
}

// A list sweep of many points at the shortest dwell, for the rate tests.
control::SweepPlan manyPoints() {
    std::vector<control::ListPoint> points;
    for (int mhz = 1; mhz <= 200; ++mhz)
        points.push_back({mhz * 1e6L, 0, {}});
    return *control::planSweep({control::ListSweep{points}, control::MinDwellMs}).plan;
}

// Counts the strip's paint events.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class SweepDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void followsEachKind_data();
    void followsEachKind();
    void hiddenUntilTheFirstSweep();
    void stopKeepsTheLastPointGreyed();
    void clientSweepKindIsShownNotInATooltip();
    void timeSinceStartRuns();
    void redrawsAtMost30TimesASecond();
    void realSweepRedrawsAtMost30TimesASecond();
    void screenshots();
};

void SweepDisplayTest::followsEachKind_data() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < kindCases().size(); ++i)
        QTest::newRow(kindCases()[i].name) << static_cast<int>(i);
}

void SweepDisplayTest::followsEachKind() {
    QFETCH(int, row);
    const KindCase &c = kindCases()[static_cast<std::size_t>(row)];
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    SweepDisplay &display = displayOf(form);
    QVERIFY(startCase(form, c));
    QVERIFY(!display.isHidden());
    QVERIFY(display.isEnabled());
    QCOMPARE(display.kindText(), "Running: " + c.kind);

    for (std::size_t k = 0; k < c.shown.size(); ++k) {
        const Shown &expected = c.shown[k];
        if (k > 0)
            form.Timer_sweepTimer();
        // A point right after a redraw shows at the end of the gap.
        QTRY_COMPARE(display.placeText(), expected.place);
        QCOMPARE(display.frequencyText(), expected.frequency);
        QCOMPARE(display.powerText(), expected.power);
        QVERIFY(display.strip().position());
        QVERIFY2(
            std::abs(display.strip().fraction(*display.strip().position()) - expected.strip) < 0.01,
            qPrintable(QString::number(display.strip().fraction(*display.strip().position()))));
    }
    if (c.endsByItself) {
        QVERIFY(!form.Timer_sweep().isActive());
        QTRY_COMPARE(display.kindText(), "Stopped: " + c.kind);
        QCOMPARE(display.placeText(), c.shown.back().place);
    }
}

void SweepDisplayTest::hiddenUntilTheFirstSweep() {
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    QVERIFY(displayOf(form).isHidden());
    // A Stop or a Manual Set with no sweep ever run leaves the page as it is laid out.
    widget<QPushButton>(form, "Button_sweep_stop")->click();
    form.Button_man_setClick();
    QVERIFY(displayOf(form).isHidden());
    QCOMPARE(displayOf(form).refreshCount(), 0);
}

void SweepDisplayTest::stopKeepsTheLastPointGreyed() {
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    SweepDisplay &display = displayOf(form);
    widget<QLineEdit>(form, "Edit_sweep_time")->setText("60000");
    widget<QPushButton>(form, "Button_sweep_start")->click();
    form.Timer_sweepTimer();
    QTRY_COMPARE(display.frequencyText(), QString("2.0000000 MHz"));

    widget<QPushButton>(form, "Button_sweep_stop")->click();
    QTRY_COMPARE(display.kindText(), QString("Stopped: step frequency sweep, 149 points"));
    QVERIFY(!display.isHidden());
    QVERIFY(!display.isEnabled());
    QCOMPARE(display.frequencyText(), QString("2.0000000 MHz"));
    QCOMPARE(display.placeText(), QString("Point 2 of 149, run 1"));
    QCOMPARE(display.strip().position(), std::optional<double>(2e9));

    // Started again: running, from the start, in colour.
    widget<QPushButton>(form, "Button_sweep_start")->click();
    QTRY_COMPARE(display.kindText(), QString("Running: step frequency sweep, 149 points"));
    QVERIFY(display.isEnabled());
    QTRY_COMPARE(display.placeText(), QString("Point 1 of 149, run 1"));
}

// A remote client's sweep of another kind: said on the page, no longer in tooltips.
void SweepDisplayTest::clientSweepKindIsShownNotInATooltip() {
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    const auto planned =
        control::planSweep({control::ListSweep{{{1e6L, 0, {}}, {2e6L, -10, {}}}}, 60'000});
    QVERIFY(form.generator().startSweep(*planned.plan));
    QCOMPARE(displayOf(form).kindText(), QString("Running: list sweep, 2 points"));
    auto *pages = widget<QTabWidget>(form, "PageControl1");
    QCOMPARE(pages->tabToolTip(pages->indexOf(widget<QWidget>(form, "Sweep"))), QString());
    for (QLineEdit *field : sweepFields(form))
        QCOMPARE(field->toolTip(), QString());
}

void SweepDisplayTest::timeSinceStartRuns() {
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    SweepDisplay &display = displayOf(form);
    widget<QLineEdit>(form, "Edit_sweep_time")->setText("60000");
    widget<QPushButton>(form, "Button_sweep_start")->click();
    QCOMPARE(display.elapsedText(), QString("Elapsed 0:00:00"));
    // No point comes for a minute; the clock still moves.
    QTRY_COMPARE_WITH_TIMEOUT(display.elapsedText(), QString("Elapsed 0:00:01"), 3000);
    widget<QPushButton>(form, "Button_sweep_stop")->click();
    const QString stoppedAt = display.elapsedText();
    QTest::qWait(SweepDisplay::MinRefreshGap.count() * 2);
    QCOMPARE(display.elapsedText(), stoppedAt);
}

// Points as fast as the test can step them, for half a second: the display redraws at most
// 30 times a second, yet ends on the last point.
void SweepDisplayTest::redrawsAtMost30TimesASecond() {
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    form.show();
    widget<QTabWidget>(form, "PageControl1")->setCurrentWidget(widget<QWidget>(form, "Sweep"));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    SweepDisplay &display = displayOf(form);
    auto *strip = display.findChild<SweepStrip *>();
    PaintCounter counter;
    strip->installEventFilter(&counter);

    QVERIFY(form.generator().startSweep(manyPoints()));
    const int before = display.refreshCount();
    constexpr int WindowMs = 500;
    QElapsedTimer clock;
    clock.start();
    int points = 1;
    while (clock.elapsed() < WindowMs) {
        form.Timer_sweepTimer();
        ++points;
        QCoreApplication::processEvents();
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    const int redraws = display.refreshCount() - before;
    QVERIFY2(points > 1000, qPrintable(QString::number(points)));
    // One redraw at once, then one per gap at most.
    const double allowed = seconds * SweepDisplay::RefreshRate + 2;
    QVERIFY2(redraws <= allowed,
             qPrintable(QString("%1 redraws in %2 s").arg(redraws).arg(seconds)));
    QVERIFY2(redraws >= 5, qPrintable(QString::number(redraws)));
    QVERIFY2(counter.paints <= allowed + 2, qPrintable(QString::number(counter.paints)));
    // The last point shows once the gap has passed.
    const QString last =
        QString("Point %1 of 200, run %2").arg((points - 1) % 200 + 1).arg((points - 1) / 200 + 1);
    QTRY_COMPARE(display.placeText(), last);
}

// The engine's own pacing thread at its shortest dwell: the same bound.
void SweepDisplayTest::realSweepRedrawsAtMost30TimesASecond() {
    WindowFixture f({.sweepPacing = generator::SweepPacing::Thread});
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    SweepDisplay &display = displayOf(form);
    int points = 0;
    connect(&form.generator(), &generator::Generator::sweepPointSent, &form, [&] { ++points; });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(form.generator().startSweep(manyPoints()));
    const int before = display.refreshCount();
    QTest::qWait(500);
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    const int redraws = display.refreshCount() - before;
    form.generator().stopSweep();
    QVERIFY2(points >= 20, qPrintable(QString::number(points)));
    QVERIFY2(redraws <= seconds * SweepDisplay::RefreshRate + 2,
             qPrintable(QString("%1 redraws in %2 s").arg(redraws).arg(seconds)));
}

// The Sweep page during a sweep, for a look by eye: set DDS_SCREENSHOT_DIR to get it.
void SweepDisplayTest::screenshots() {
    const QString directory = qEnvironmentVariable("DDS_SCREENSHOT_DIR");
    if (directory.isEmpty())
        QSKIP("DDS_SCREENSHOT_DIR not set");
    QVERIFY(QDir().mkpath(directory));
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    form.show();
    widget<QTabWidget>(form, "PageControl1")->setCurrentWidget(widget<QWidget>(form, "Sweep"));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto save = [&](const QString &name) {
        QTest::qWait(SweepDisplay::MinRefreshGap.count() * 2);
        return form.grab().save(QDir(directory).filePath(name + ".png"));
    };
    widget<QLineEdit>(form, "Edit_sweep_time")->setText("60000");
    widget<QLineEdit>(form, "Edit_sweep_power")->setText("-3");
    widget<QPushButton>(form, "Button_sweep_start")->click();
    for (int i = 0; i < 56; ++i)
        form.Timer_sweepTimer();
    QVERIFY(save("sweep-running"));
    control::SweepDefinition log{
        control::PointsSweep{1e6L, 200e6L, 200, control::SweepSpacing::Logarithmic, -10}, 60'000};
    log.shape = control::SweepShape::Triangle;
    log.runs = 3;
    QVERIFY(form.generator().startSweep(*control::planSweep(log).plan));
    for (int i = 0; i < 530; ++i)
        form.Timer_sweepTimer();
    QVERIFY(save("sweep-running-log"));
    widget<QPushButton>(form, "Button_sweep_stop")->click();
    QVERIFY(save("sweep-stopped"));
}

QTEST_MAIN(SweepDisplayTest)
#include "tst_window_sweep_display.moc"
