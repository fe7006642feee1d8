// SPDX-License-Identifier: MIT
#include "support/case_rows.h"
#include "support/control_cases.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QComboBox>
#include <QRadioButton>

using dds::test::widget;

using namespace dds::test;
namespace cc = control_cases;

// Checks that a press of Button_PLL_set turns the choices in the multiplier list, the pump current
// list and the Fs buttons into two reports. Each row of pllCases() gets a fresh WindowFixture,
// sets the three inputs, clicks, and waits for the reports before comparing them.
class PllTest : public QObject {
    Q_OBJECT
private slots:
    void set_data();
    void set();
};

void PllTest::set_data() {
    addCaseRows(cc::pllCases(), {"20 x, 125 uA, 320 MHz", "Disabled, 75 uA", "no item selected"});
}

// The handler reads both pick-only lists and the Fs group.
void PllTest::set() {
    QFETCH(int, row);
    const cc::PllCase &c = cc::pllCases()[row];

    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    QVERIFY(!widget<QComboBox>(form, "ComboBox_mult")->isEditable());
    QVERIFY(!widget<QComboBox>(form, "ComboBox_pump_curr")->isEditable());
    // An index of -1 clears the selection of a QComboBox, and Set must still send a report then.
    widget<QComboBox>(form, "ComboBox_mult")->setCurrentIndex(c.inputs.multiplierItem);
    widget<QComboBox>(form, "ComboBox_pump_curr")->setCurrentIndex(c.inputs.pumpItem);
    (c.inputs.sampleClockItem == 1 ? widget<QRadioButton>(form, "RadioButton_PLL_320")
                                   : widget<QRadioButton>(form, "RadioButton_PLL_400"))
        ->setChecked(true);

    widget<QPushButton>(form, "Button_PLL_set")->click();

    // Writes arrive some time after the click, so wait for both before comparing. The order is
    // fixed: the PLL report, then the sample clock.
    QVERIFY(f.waitForCommands(2));
    QCOMPARE(hexStringList(f.commands()),
             hexStringList({hexReport(c.pll), hexReport(c.sampleClock)}));
}

QTEST_MAIN(PllTest)
#include "tst_control_pll.moc"
