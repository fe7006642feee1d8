// SPDX-License-Identifier: MIT
#include "support/case_rows.h"
#include "support/control_cases.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using dds::test::widget;

using namespace dds::test;
namespace cc = control_cases;

// Drives the manual-settings page of a real TForm1 through its widgets and checks what a press of
// Button_man_set writes back into the fields and sends to the fake generator. Each test builds its
// own WindowFixture and waits for the connection first, so no state passes between rows. The
// table-driven set() runs the shared manualCases, typedUnit() types into the editable unit list
// key by key, and the last test follows one window through front-panel and software control. In
// all three the expected reports are compared as hex strings, in sending order.
class ManualSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void set_data();
    void set();
    void typedUnit_data();
    void typedUnit();
    void frontPanelHidesTheEntriesAndDisablesSweepStart();
};

void ManualSettingsTest::set_data() {
    // The tags name the entries of manualCases() in order, and set() looks its case up by row
    // number, so a case inserted there needs its tag at the same place here.
    addCaseRows(cc::manualCases(),
                {"1.0000001 MHz, external", "100 with kHz", "no unit selected means Hz", "-26 dBm",
                 "front panel, external, fallbacks"});
}

// The handler reads every control of the page and writes both fields back.
void ManualSettingsTest::set() {
    QFETCH(int, row);
    const cc::ManualCase &c = cc::manualCases()[row];

    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    // setText and setChecked do not emit textEdited or clicked, so slots on those signals stay out
    // of play and the press of Set below has to pick up the values by itself.
    widget<QLineEdit>(form, "Edit_man_freq")->setText(qText(c.inputs.frequency));
    widget<QComboBox>(form, "ComboBox_man_unit")->setCurrentIndex(c.inputs.unitItem);
    widget<QLineEdit>(form, "Edit_man_power")->setText(qText(c.inputs.power));
    (c.inputs.clockSourceItem == cc::External
         ? widget<QRadioButton>(form, "RadioButton_clk_src_external")
         : widget<QRadioButton>(form, "RadioButton_clk_src_internal"))
        ->setChecked(true);
    (c.inputs.controlItem == cc::FrontPanel
         ? widget<QRadioButton>(form, "RadioButton_control_front_panel")
         : widget<QRadioButton>(form, "RadioButton_control_software"))
        ->setChecked(true);

    widget<QPushButton>(form, "Button_man_set")->click();

    QCOMPARE(widget<QLineEdit>(form, "Edit_man_freq")->text(), qText(c.frequencyAfter));
    QCOMPARE(widget<QLineEdit>(form, "Edit_man_power")->text(), qText(c.powerAfter));
    // Set leaves Start usable under software control and disables it for the front panel.
    QCOMPARE(widget<QPushButton>(form, "Button_sweep_start")->isEnabled(),
             c.inputs.controlItem == cc::Software);
    const auto sent = f.takeCommands();
    // QVERIFY returns from the test on failure, so the result is not dereferenced when the
    // commands could not be taken.
    QVERIFY(sent);
    QCOMPARE(hexStringList(*sent), hexStringList(c.reports));
}

void ManualSettingsTest::typedUnit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("freqAfter");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("enter");

    // 150000 is in range as kHz only; as Hz and as MHz it falls back to 100 MHz in the unit.
    const char *const mhz100 = "00 20 00 E8 76 48 17 10 27";
    // 150000 kHz is 150 MHz, which is accepted, so the kHz rows expect the text unchanged. The
    // fallback rows all expect one report, because 100000000 in Hz and 100 in MHz are the same
    // frequency.
    const char *const khz150000 = "00 20 00 5C B2 EC 22 10 27";
    QTest::newRow("kHz") << "kHz" << 1 << "150000" << khz150000 << true;
    // Rows with and without Enter expect the same result: the typed text has to count even if the
    // user goes straight from typing to Set.
    QTest::newRow("kHz without Enter") << "kHz" << 1 << "150000" << khz150000 << false;
    QTest::newRow("abc") << "abc" << -1 << "100000000" << mhz100 << true;
    QTest::newRow("abc without Enter") << "abc" << -1 << "100000000" << mhz100 << false;
    // Nothing is typed here, so the Backspace in typedUnit() alone empties the field; index -1 is
    // then read as Hz.
    QTest::newRow("empty") << "" << -1 << "100000000" << mhz100 << true;
    QTest::newRow("MHz") << "MHz" << 2 << "100" << mhz100 << true;
    // The match is case-sensitive: "mhz" stays in the field as typed with index -1, so 150000 is
    // taken as Hz and replaced by 100000000.
    QTest::newRow("mhz is not an item") << "mhz" << -1 << "100000000" << mhz100 << true;
}

// Typed text selects the item it names exactly, or none (Hz); Enter never adds an item.
void ManualSettingsTest::typedUnit() {
    QFETCH(QString, typed);
    QFETCH(int, item);
    QFETCH(QString, freqAfter);
    QFETCH(QString, output);
    QFETCH(bool, enter);

    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    widget<QLineEdit>(form, "Edit_man_freq")->setText("150000");
    QComboBox *units = widget<QComboBox>(form, "ComboBox_man_unit");
    units->setFocus();
    // Select everything and delete it, so that the typed text replaces the unit shown instead of
    // being added to it.
    units->lineEdit()->selectAll();
    QTest::keyClick(units->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(units->lineEdit(), typed);
    if (enter)
        QTest::keyClick(units->lineEdit(), Qt::Key_Return);

    QCOMPARE(units->currentText(), typed);
    QCOMPARE(units->currentIndex(), item);
    // An editable QComboBox by default inserts unknown text as a new item on Return, so the count
    // and the three texts are checked after the key.
    QCOMPARE(units->count(), 3);
    QCOMPARE(units->itemText(0), QString("Hz"));
    QCOMPARE(units->itemText(1), QString("kHz"));
    QCOMPARE(units->itemText(2), QString("MHz"));

    widget<QPushButton>(form, "Button_man_set")->click();

    QCOMPARE(widget<QLineEdit>(form, "Edit_man_freq")->text(), freqAfter);
    // Counted again, since reading the unit during Set must not add an item either.
    QCOMPARE(units->count(), 3);
    const auto sent = f.takeCommands();
    QVERIFY(sent);
    // The test leaves the clock and control buttons alone, so the mode and clock reports are those
    // of a window as it starts: software control and internal clock, both ahead of the output
    // report.
    QCOMPARE(hexStringList(*sent),
             hexStringList({hexReport(cc::SoftwareMode), hexReport(cc::InternalClock),
                            hexReport(output.toLatin1().constData())}));
}

void ManualSettingsTest::frontPanelHidesTheEntriesAndDisablesSweepStart() {
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;

    // click() is used here instead of setChecked() because the entries must react to the user's
    // click itself, before any Set.
    widget<QRadioButton>(form, "RadioButton_control_front_panel")->click();
    // isHidden() tells whether the box itself was hidden; isVisible() would also depend on the
    // window being shown.
    QVERIFY(widget<QGroupBox>(form, "GroupBox_man_set")->isHidden());
    // Choosing the front panel changes the page but sends nothing and leaves Start alone; both
    // wait for Set.
    QVERIFY(widget<QPushButton>(form, "Button_sweep_start")->isEnabled());
    auto sent = f.takeCommands();
    QVERIFY(sent);
    QCOMPARE(hexStringList(*sent), QStringList());

    // The hidden entries are still validated and sent.
    widget<QLineEdit>(form, "Edit_man_freq")->setText("12.5");
    widget<QLineEdit>(form, "Edit_man_power")->setText("5");
    widget<QPushButton>(form, "Button_man_set")->click();
    QVERIFY(!widget<QPushButton>(form, "Button_sweep_start")->isEnabled());
    sent = f.takeCommands();
    QVERIFY(sent);
    // Taking the commands empties the record, so this list holds just the reports of this Set and
    // the one further down just those of the next.
    QCOMPARE(hexStringList(*sent),
             hexStringList({hexReport(cc::FrontPanelMode), hexReport(cc::InternalClock),
                            hexReport("00 20 00 DD 0E E9 02 5A 0C")}));

    // Back to software: the entries show at once, Start waits for the next Set.
    widget<QRadioButton>(form, "RadioButton_control_software")->click();
    QVERIFY(!widget<QGroupBox>(form, "GroupBox_man_set")->isHidden());
    QVERIFY(!widget<QPushButton>(form, "Button_sweep_start")->isEnabled());
    // The entries still hold 12.5 and 5, so this Set repeats the same output report and differs in
    // the mode report alone.
    widget<QPushButton>(form, "Button_man_set")->click();
    QVERIFY(widget<QPushButton>(form, "Button_sweep_start")->isEnabled());
    sent = f.takeCommands();
    QVERIFY(sent);
    QCOMPARE(hexStringList(*sent),
             hexStringList({hexReport(cc::SoftwareMode), hexReport(cc::InternalClock),
                            hexReport("00 20 00 DD 0E E9 02 5A 0C")}));
}

QTEST_MAIN(ManualSettingsTest)
#include "tst_control_manual.moc"
