// SPDX-License-Identifier: MIT
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

using dds::test::widget;

using namespace dds::test;

// Checks the side effects the four Set buttons have on the rest of the window: whether a press
// restarts the status poll, whether it ends a running sweep, and whether both hold with the
// generator unplugged. The rows carry a button name and a restarts flag, and one flag stands for
// both effects: manual, presets and correction have them, PLL has neither. The poll tests start
// the timer themselves, wait half a period and tell a restart from the time remaining.
class SetButtonsTest : public QObject {
    Q_OBJECT
private slots:
    void statusPoll_data();
    void statusPoll();
    void setWhileSweepRuns_data();
    void setWhileSweepRuns();
    void setWithoutGenerator_data();
    void setWithoutGenerator();
};

namespace {
// Must match the interval of the form's Timer_device_read, which statusPoll() compares with it.
constexpr int PollMilliseconds = 500;
// Remaining time of the poll 250 ms into its period, and of a fresh period, with room for
// the coarse timer's slack (up to 5 %) and a busy machine.
constexpr int Elapsed = 300;
// After 250 ms of the 500 ms period about 250 ms remain, or 275 with 25 ms of slack, which is
// below Elapsed. A restart brings it back to 475 or more, which leaves some 75 ms for a slow
// machine before Fresh fails. The gap between the two limits keeps the outcomes apart.
constexpr int Fresh = 400;

// The four Set buttons and whether each restarts the status poll and stops the sweep.
void addButtons() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("manual") << "Button_man_set" << true;
    QTest::newRow("presets") << "Button_presets_set" << true;
    QTest::newRow("correction") << "Button_corr_set" << true;
    QTest::newRow("PLL") << "Button_PLL_set" << false;
}

// Callers write ::button because QFETCH declares a local QString of the same name that hides this
// function. findChild gives null for an unknown name, so the rows must name existing buttons.
QPushButton *button(TForm1 &form, const QString &name) {
    return form.findChild<QPushButton *>(name);
}
} // namespace

void SetButtonsTest::statusPoll_data() {
    addButtons();
}

void SetButtonsTest::statusPoll() {
    QFETCH(QString, button);
    QFETCH(bool, restarts);

    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    // Starting an active QTimer begins its period anew, which gives the test a known point to
    // measure from.
    form.Timer_device_read().start();
    QTest::qWait(250);
    // Confirms the starting point: had the poll already fired, the time remaining would look fresh
    // without any restart.
    QVERIFY(form.Timer_device_read().remainingTime() <= Elapsed);

    ::button(form, button)->click();

    // Checked ahead of the time remaining, because a stopped QTimer reports -1, which would pass
    // the Elapsed test.
    QVERIFY(form.Timer_device_read().isActive());
    QCOMPARE(form.Timer_device_read().interval(), PollMilliseconds);
    if (restarts)
        QVERIFY(form.Timer_device_read().remainingTime() >= Fresh);
    else
        QVERIFY(form.Timer_device_read().remainingTime() <= Elapsed);
}

void SetButtonsTest::setWhileSweepRuns_data() {
    addButtons();
}

void SetButtonsTest::setWhileSweepRuns() {
    QFETCH(QString, button);
    QFETCH(bool, restarts);

    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    // A minute between points keeps the sweep from ticking during the test.
    widget<QLineEdit>(form, "Edit_sweep_time")->setText("60000");
    widget<QPushButton>(form, "Button_sweep_start")->click();
    QVERIFY(form.Timer_sweep().isActive());

    ::button(form, button)->click();

    QCOMPARE(form.Timer_sweep().isActive(), !restarts);
    // Both helpers are asked because a partly enabled group would make both false; together they
    // show that the fields switched as a whole.
    QCOMPARE(allEnabled(sweepFields(form)), restarts);
    QCOMPARE(noneEnabled(sweepFields(form)), !restarts);
}

void SetButtonsTest::setWithoutGenerator_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<bool>("restarts");

    QTest::newRow("manual") << "Button_man_set"
                            << "Edit_man_freq"
                            << "abc"
                            << "100" << true;
    QTest::newRow("presets") << "Button_presets_set"
                             << "Edit_presets_3_freq"
                             << "abc"
                             << "10" << true;
    QTest::newRow("correction") << "Button_corr_set"
                                << "Edit_corr_050"
                                << "-5"
                                << "10000" << true;
    // The PLL button does not read the correction field, so the invalid -5 must stay as typed,
    // while the correction button above replaces it with 10000.
    QTest::newRow("PLL") << "Button_PLL_set"
                         << "Edit_corr_050"
                         << "-5"
                         << "-5" << false;
}

// With no generator held nothing is sent, while the window changes exactly as with one.
void SetButtonsTest::setWithoutGenerator() {
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, textAfter);
    QFETCH(bool, restarts);

    WindowFixture f;
    QVERIFY(f.waitConnected());
    f.bus->unplugGenerator(f.generator);
    // The window learns of the unplugging through events, so wait for its text before relying on
    // the device being gone.
    QVERIFY(f.waitForConnectionText("Disconnected"));
    TForm1 &form = *f.form;
    QVERIFY(!form.HidDevice());
    widget<QLineEdit>(form, "Edit_sweep_time")->setText("60000");
    widget<QPushButton>(form, "Button_sweep_start")->click();
    QVERIFY(form.Timer_sweep().isActive());
    // Front-panel control is chosen but not yet set, so Start stays enabled until a manual Set;
    // that separates this button from the other three below.
    widget<QRadioButton>(form, "RadioButton_control_front_panel")->click();
    auto *edit = form.findChild<QLineEdit *>(field);
    edit->setText(text);
    form.Timer_device_read().start();
    QTest::qWait(250);

    ::button(form, button)->click();

    QCOMPARE(edit->text(), textAfter);
    QCOMPARE(form.Timer_sweep().isActive(), !restarts);
    QCOMPARE(allEnabled(sweepFields(form)), restarts);
    // Comparing the condition with the flag tests both directions: a restart where one is
    // expected, and none for PLL.
    QCOMPARE(form.Timer_device_read().remainingTime() >= Fresh, restarts);
    // Only the manual Set decides whether Start is usable.
    QCOMPARE(widget<QPushButton>(form, "Button_sweep_start")->isEnabled(),
             button != "Button_man_set");
    // Gives a report sent by mistake time to arrive before the list is found empty.
    QTest::qWait(100);
    QCOMPARE(hexStringList(f.commands()), QStringList());
}

QTEST_MAIN(SetButtonsTest)
#include "tst_control_set_buttons.moc"
