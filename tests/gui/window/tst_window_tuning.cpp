// SPDX-License-Identifier: MIT
// Tuning by the digit in the Manual page: the wheel over a digit and Up/Down/Page Up/Page Down
// at the text cursor step that digit, the field shows the result at once and the generator
// receives one output setting per step; under front-panel control or while a sweep runs the
// field alone changes.

#include "control/manual_page.h"
#include "protocol/report_codec.h"
#include "support/digit_wheel.h"
#include "support/event_pump.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <clocale>
#include <cstdint>
#include <memory>

using namespace dds;
using namespace std::chrono_literals;
using test::turnWheel;
using test::widget;

namespace {

enum class Gesture { Wheel, Key };

protocol::OutputReport output(std::int64_t millihertz, std::int32_t microwatts) {
    return protocol::encodeCommand(protocol::CMD_OUTPUT, millihertz, microwatts);
}

} // namespace

Q_DECLARE_METATYPE(Gesture)
Q_DECLARE_METATYPE(Qt::Key)

class WindowTuningTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void aStepShowsAndSendsTheNewSetting_data();
    void aStepShowsAndSendsTheNewSetting();
    void everyDigitOfTheFrequencySteps();
    void theWireCarriesTheManualPagesOutputSetting();
    void aCommaFieldStepsWithItsComma();
    void aFastWheelEndsOnItsLastValueWithoutAQueue();
    void underFrontPanelControlOnlyTheFieldChanges();
    void whileASweepRunsOnlyTheFieldChanges();
    void typingAndOtherKeysAreLeftAlone();

private:
    QLineEdit &field(const char *name) { return *widget<QLineEdit>(*fixture_->form, name); }
    // The commands that reached the generator once the writer has had time for them.
    test::Reports settledCommands();

    std::unique_ptr<test::WindowFixture> fixture_;
};

// One window for every case: each begins with the Manual page in front, an idle sweep and
// a generator in software control that writes at once.
void WindowTuningTest::initTestCase() {
    fixture_ = std::make_unique<test::WindowFixture>();
    QVERIFY(fixture_->waitConnected());
    QVERIFY(fixture_->waitForDataEvents(1)); // the pages show with the first report
    TForm1 &form = *fixture_->form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *pages = widget<QTabWidget>(form, "PageControl1");
    for (int page = 0; page < pages->count(); ++page) {
        if (pages->widget(page)->isAncestorOf(&field("Edit_man_freq")))
            pages->setCurrentIndex(page);
    }
}

void WindowTuningTest::init() {
    QVERIFY(field("Edit_man_freq").isVisible());
    widget<QComboBox>(*fixture_->form, "ComboBox_man_unit")->setCurrentIndex(control::UnitItemMHz);
    field("Edit_man_freq").setText("100");
    field("Edit_man_power").setText("10");
    fixture_->generator->setWriteDelay(0ms);
    fixture_->generator->clearWireLog();
}

void WindowTuningTest::cleanup() {
    std::setlocale(LC_ALL, "C");
    fixture_->form->Button_sweep_stopClick();
    test::pumpFor(30ms); // what a case sent is written before the next begins
}

void WindowTuningTest::cleanupTestCase() {
    fixture_.reset();
}

test::Reports WindowTuningTest::settledCommands() {
    test::pumpFor(60ms);
    return fixture_->commands();
}

void WindowTuningTest::aStepShowsAndSendsTheNewSetting_data() {
    QTest::addColumn<int>("unitItem");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("power");
    QTest::addColumn<bool>("tunePower");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("at");     // the wheel's digit, or the text cursor for a key
    QTest::addColumn<int>("amount"); // notches, or the key
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("millihertz"); // -1: nothing is sent
    QTest::addColumn<int>("microwatts");

    const int MHz = control::UnitItemMHz;
    const int kHz = control::UnitItemKHz;
    const int Hz = control::UnitItemHz;
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    row("carry at 9") << MHz << "19"
                      << "10" << false << Gesture::Wheel << 1 << 1 << "20" << qint64(20'000'000'000)
                      << 10'000;
    row("borrow at 0") << MHz << "20"
                       << "10" << false << Gesture::Key << 2 << int(Qt::Key_Down) << "19"
                       << qint64(19'000'000'000) << 10'000;
    row("a leading digit appears") << MHz << "99"
                                   << "10" << false << Gesture::Key << 1 << int(Qt::Key_Up) << "100"
                                   << qint64(100'000'000'000) << 10'000;
    row("a decimal") << MHz << "12.45"
                     << "10" << false << Gesture::Wheel << 3 << -1 << "12.35"
                     << qint64(12'350'000'000) << 10'000;
    row("clamped at 200 MHz") << MHz << "199.5"
                              << "10" << false << Gesture::Wheel << 0 << 1 << "200.0"
                              << qint64(200'000'000'000) << 10'000;
    row("clamped at 1 MHz by Page Down")
        << MHz << "1.5"
        << "10" << false << Gesture::Key << 2 << int(Qt::Key_PageDown) << "1.0"
        << qint64(1'000'000'000) << 10'000;
    row("at 200 MHz nothing more")
        << MHz << "200"
        << "10" << false << Gesture::Wheel << 2 << 1 << "200" << qint64(-1) << 0;
    row("Page Up: ten of the digit") << MHz << "15"
                                     << "10" << false << Gesture::Key << 1 << int(Qt::Key_PageUp)
                                     << "25" << qint64(25'000'000'000) << 10'000;
    row("kHz") << kHz << "100000"
               << "10" << false << Gesture::Wheel << 2 << 1 << "101000" << qint64(101'000'000'000)
               << 10'000;
    row("kHz clamped at 1000") << kHz << "1500"
                               << "10" << false << Gesture::Wheel << 0 << -1 << "1000"
                               << qint64(1'000'000'000) << 10'000;
    row("Hz carry") << Hz << "199999999"
                    << "10" << false << Gesture::Wheel << 8 << 1 << "200000000"
                    << qint64(200'000'000'000) << 10'000;
    row("Hz, a leading digit vanishes") << Hz << "150000000"
                                        << "10" << false << Gesture::Wheel << 0 << -1 << "50000000"
                                        << qint64(50'000'000'000) << 10'000;
    row("Hz clamped at 1 MHz") << Hz << "1000000"
                               << "10" << false << Gesture::Key << 0 << int(Qt::Key_Down)
                               << "1000000" << qint64(-1) << 0;
    row("power borrow") << MHz << "100"
                        << "-24" << true << Gesture::Key << 3 << int(Qt::Key_Down) << "-25"
                        << qint64(100'000'000'000) << 3;
    row("power at -25 dBm nothing more")
        << MHz << "100"
        << "-25" << true << Gesture::Wheel << 2 << -1 << "-25" << qint64(-1) << 0;
    row("power clamped at 10 dBm") << MHz << "100"
                                   << "9" << true << Gesture::Key << 0 << int(Qt::Key_PageUp)
                                   << "10" << qint64(100'000'000'000) << 10'000;
    row("power through zero") << MHz << "100"
                              << "-0.1" << true << Gesture::Wheel << 3 << 1 << "0.0"
                              << qint64(100'000'000'000) << 1000;
    row("power in tenths") << MHz << "100"
                           << "0.5" << true << Gesture::Wheel << 2 << -1 << "0.4"
                           << qint64(100'000'000'000) << 1096;
}

void WindowTuningTest::aStepShowsAndSendsTheNewSetting() {
    QFETCH(int, unitItem);
    QFETCH(QString, frequency);
    QFETCH(QString, power);
    QFETCH(bool, tunePower);
    QFETCH(Gesture, gesture);
    QFETCH(int, at);
    QFETCH(int, amount);
    QFETCH(QString, shown);
    QFETCH(qint64, millihertz);
    QFETCH(int, microwatts);

    widget<QComboBox>(*fixture_->form, "ComboBox_man_unit")->setCurrentIndex(unitItem);
    field("Edit_man_freq").setText(frequency);
    field("Edit_man_power").setText(power);
    QLineEdit &tuned = field(tunePower ? "Edit_man_power" : "Edit_man_freq");
    if (gesture == Gesture::Wheel) {
        turnWheel(tuned, at, amount);
    } else {
        tuned.setCursorPosition(at);
        QTest::keyClick(&tuned, Qt::Key(amount));
    }
    // Shown at once, before anything is written.
    QCOMPARE(tuned.text(), shown);
    QCOMPARE(widget<QComboBox>(*fixture_->form, "ComboBox_man_unit")->currentIndex(), unitItem);
    const test::Reports expected =
        millihertz < 0 ? test::Reports{} : test::Reports{output(millihertz, microwatts)};
    if (!expected.empty())
        QVERIFY(fixture_->waitForCommands(1));
    QCOMPARE(test::hexStringList(settledCommands()), test::hexStringList(expected));
}

// The wheel over each digit steps that digit and no other, and so does Down with the text
// cursor there; the cursor stays on the digit's place.
void WindowTuningTest::everyDigitOfTheFrequencySteps() {
    struct Step {
        int digit;
        const char *after;
        int cursor; // where the cursor put before the digit ends
    };
    const Step steps[] = {
        {0, "23.45", 0}, {1, "113.45", 1}, {2, "122.45", 2}, {4, "123.35", 4}, {5, "123.44", 5}};
    QLineEdit &frequency = field("Edit_man_freq");
    for (const Step &step : steps) {
        frequency.setText("123.45");
        turnWheel(frequency, step.digit, -1);
        QCOMPARE(frequency.text(), QString(step.after));
        frequency.setText("123.45");
        frequency.setCursorPosition(step.digit);
        QTest::keyClick(&frequency, Qt::Key_Down);
        QCOMPARE(frequency.text(), QString(step.after));
        QCOMPARE(frequency.cursorPosition(), step.cursor);
    }
    // Over the separator the wheel steps nothing.
    frequency.setText("123.45");
    turnWheel(frequency, 3, 1);
    QCOMPARE(frequency.text(), QString("123.45"));
}

// 12.5 MHz at 5 dBm as the Manual Set's own output setting, byte for byte, and tuning from
// there steps by one tenth exactly: ten steps up are 13.5 MHz.
void WindowTuningTest::theWireCarriesTheManualPagesOutputSetting() {
    field("Edit_man_freq").setText("12.4");
    field("Edit_man_power").setText("5");
    turnWheel(field("Edit_man_freq"), 3, 1);
    QCOMPARE(field("Edit_man_freq").text(), QString("12.5"));
    QVERIFY(fixture_->waitForCommands(1));
    QCOMPARE(test::hexStringList(settledCommands()), QStringList{"00 20 00 DD 0E E9 02 5A 0C"});
    fixture_->generator->clearWireLog();
    for (int step = 0; step < 10; ++step)
        turnWheel(field("Edit_man_freq"), 3, 1);
    QCOMPARE(field("Edit_man_freq").text(), QString("13.5"));
    QVERIFY(QTest::qWaitFor(
        [&] { return fixture_->generator->state().frequencyMillihertz == 13'500'000'000U; }));
}

void WindowTuningTest::aCommaFieldStepsWithItsComma() {
    QVERIFY2(std::setlocale(LC_ALL, "de_DE.UTF-8"), "the de_DE.UTF-8 locale is missing");
    field("Edit_man_freq").setText("12,9");
    field("Edit_man_power").setText("-2,5");
    turnWheel(field("Edit_man_freq"), 3, 1);
    QCOMPARE(field("Edit_man_freq").text(), QString("13,0"));
    QVERIFY(fixture_->waitForCommands(1));
    QCOMPARE(test::hexStringList(settledCommands()),
             test::hexStringList({output(13'000'000'000, 562)}));
    // A point is no separator here: nothing to step, nothing sent.
    fixture_->generator->clearWireLog();
    field("Edit_man_freq").setText("12.9");
    turnWheel(field("Edit_man_freq"), 3, 1);
    QCOMPARE(field("Edit_man_freq").text(), QString("12.9"));
    QVERIFY(settledCommands().empty());
}

// A hundred notches at once against a device that takes 20 ms a write: the field ends on the
// last value at once, the generator gets it, and what waits never grows beyond one step.
void WindowTuningTest::aFastWheelEndsOnItsLastValueWithoutAQueue() {
    fixture_->generator->setWriteDelay(20ms);
    QLineEdit &frequency = field("Edit_man_freq");
    frequency.setText("100.0");
    for (int step = 0; step < 100; ++step)
        turnWheel(frequency, 4, 1);
    QCOMPARE(frequency.text(), QString("110.0"));
    QVERIFY(QTest::qWaitFor(
        [&] { return fixture_->generator->state().frequencyMillihertz == 110'000'000'000U; }));
    const test::Reports sent = settledCommands();
    QVERIFY2(sent.size() <= 3, qPrintable(QString::number(sent.size())));
    QCOMPARE(sent.back(), output(110'000'000'000, 10'000));
}

// The generator obeys its own front panel (set by another front end: the window's own control
// group still says Software): a step shows in the field and nothing is sent.
void WindowTuningTest::underFrontPanelControlOnlyTheFieldChanges() {
    generator::Generator &core = fixture_->form->generator();
    QVERIFY(core.apply(control::manualSet(
        {"100", control::UnitItemMHz, "10", control::InternalClock, control::FrontPanelControl})));
    QVERIFY(fixture_->waitForCommands(3));
    QVERIFY(
        QTest::qWaitFor([&] { return core.lastStatus() && core.lastStatus()->frontPanelControl; }));
    fixture_->generator->clearWireLog();
    turnWheel(field("Edit_man_freq"), 0, 1);
    QTest::keyClick(&field("Edit_man_power"), Qt::Key_Down);
    QCOMPARE(field("Edit_man_freq").text(), QString("200"));
    QCOMPARE(field("Edit_man_power").text(), QString("9"));
    QVERIFY(settledCommands().empty());

    QVERIFY(core.apply(control::manualSet(
        {"100", control::UnitItemMHz, "10", control::InternalClock, control::SoftwareControl})));
    QVERIFY(QTest::qWaitFor(
        [&] { return core.lastStatus() && !core.lastStatus()->frontPanelControl; }));
}

void WindowTuningTest::whileASweepRunsOnlyTheFieldChanges() {
    fixture_->form->Button_sweep_startClick();
    QVERIFY(fixture_->waitForCommands(1));
    fixture_->generator->clearWireLog();
    turnWheel(field("Edit_man_freq"), 1, -1);
    QCOMPARE(field("Edit_man_freq").text(), QString("90"));
    QVERIFY(settledCommands().empty());
    QVERIFY(fixture_->form->generator().sweepRunning());
    fixture_->form->Button_sweep_stopClick();
    turnWheel(field("Edit_man_freq"), 1, -1);
    QVERIFY(fixture_->waitForCommands(1));
    QCOMPARE(test::hexStringList(settledCommands()),
             test::hexStringList({output(89'000'000'000, 10'000)}));
}

void WindowTuningTest::typingAndOtherKeysAreLeftAlone() {
    QLineEdit &frequency = field("Edit_man_freq");
    frequency.setFocus();
    frequency.setText("12");
    QTest::keyClicks(&frequency, ".5");
    QCOMPARE(frequency.text(), QString("12.5"));
    // A text that is no number has no digit to step.
    frequency.setText("12x5");
    frequency.setCursorPosition(0);
    QTest::keyClick(&frequency, Qt::Key_Up);
    turnWheel(frequency, 0, 1);
    QCOMPARE(frequency.text(), QString("12x5"));
    // With Ctrl the keys are not the field's.
    frequency.setText("12");
    frequency.setCursorPosition(1);
    QTest::keyClick(&frequency, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(frequency.text(), QString("12"));
    QVERIFY(settledCommands().empty());
}

QTEST_MAIN(WindowTuningTest)
#include "tst_window_tuning.moc"
