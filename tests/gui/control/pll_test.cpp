/*
 * Checks the two reports that Set on the PLL page sends: one for multiplier and charge pump
 * current, one for the sample clock. Each row picks list items by index and names both reports as
 * literal bytes, so the program's encoder has no part in the expected values. The commands are
 * awaited by count, since takeCommands() relies on this page's initial selection, which the rows
 * change.
 */
#include "form_fixture.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTest>

using namespace control_gui;

class PllTest : public QObject {
    Q_OBJECT
private slots:
    void set_data();
    void set();
};

void PllTest::set_data() {
    QTest::addColumn<int>("multiplierItem");
    QTest::addColumn<int>("pumpItem");
    QTest::addColumn<bool>("fs320");
    QTest::addColumn<QString>("pll");
    QTest::addColumn<QString>("sampleClock");

    const char *const fs400 = "00 12 00 00 00 01 00 00 00";
    const char *const fs320 = "00 12 00 00 00 03 00 00 00";
    // In these rows the fourth byte is 1 + 2 x multiplier + 32 x pump item, with Disabled as 0.
    // Here that is 1 + 10 + 96 = 107, or 0x6B.
    QTest::newRow("initial: 5 x, 150 uA, 400 MHz")
        << 2 << 3 << false << "00 12 00 6B 00 00 00 00 00" << fs400;
    QTest::newRow("Disabled, 75 uA") << 0 << 0 << false << "00 12 00 01 00 00 00 00 00" << fs400;
    QTest::newRow("Disabled, 125 uA") << 0 << 2 << false << "00 12 00 41 00 00 00 00 00" << fs400;
    QTest::newRow("4 x, 100 uA") << 1 << 1 << false << "00 12 00 29 00 00 00 00 00" << fs400;
    QTest::newRow("20 x, 75 uA") << 17 << 0 << false << "00 12 00 29 00 00 00 00 00" << fs400;
    QTest::newRow("320 MHz") << 2 << 3 << true << "00 12 00 6B 00 00 00 00 00" << fs320;
    // Pick-only lists always have an item; if code ever empties one, its default is sent.
    QTest::newRow("no item selected") << -1 << -1 << false << "00 12 00 6B 00 00 00 00 00" << fs400;
}

void PllTest::set() {
    QFETCH(int, multiplierItem);
    QFETCH(int, pumpItem);
    QFETCH(bool, fs320);
    QFETCH(QString, pll);
    QFETCH(QString, sampleClock);

    FormFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    QVERIFY(!form.ComboBox_mult->isEditable());
    QVERIFY(!form.ComboBox_pump_curr->isEditable());
    // An index of -1 clears the selection, which is how the last row reaches the defaults.
    form.ComboBox_mult->setCurrentIndex(multiplierItem);
    form.ComboBox_pump_curr->setCurrentIndex(pumpItem);
    (fs320 ? form.RadioButton_PLL_320 : form.RadioButton_PLL_400)->setChecked(true);

    form.Button_PLL_set->click();

    QVERIFY(f.waitForCommands(2));
    QCOMPARE(toHex(f.commands()), toHex({report(pll.toLatin1().constData()),
                                         report(sampleClock.toLatin1().constData())}));
}

QTEST_MAIN(PllTest)
#include "pll_test.moc"
