/*
 * Checks the manual page: which texts it accepts, how it corrects the others and which three
 * commands one click on Set sends, in the order control mode, clock source, output. The table test
 * runs a fresh window for each row of frequency, unit, power and clock. The second test walks one
 * window from software control to the front panel and back, taking the commands after each step.
 * It shows that the radio buttons alone change only what is visible, while Set sends the mode and
 * switches the sweep's Start button.
 */
#include "form_fixture.h"

#include <QRadioButton>
#include <QTest>

using namespace control_gui;

namespace {
const char *const SoftwareMode = "00 32 00 00 00 00 00 00 00";
const char *const FrontPanelMode = "00 72 00 00 00 00 00 00 00";
const char *const InternalClock = "00 12 01 00 00 00 00 00 00";
const char *const ExternalClock = "00 12 03 00 00 00 00 00 00";
// The values are indexes into the unit combo box; -1 is Qt's index for no selection.
constexpr int Hz = 0, kHz = 1, MHz = 2, NoUnit = -1;
} // namespace

class ManualSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void set_data();
    void set();
    void frontPanelHidesTheEntriesAndDisablesSweepStart();
};

void ManualSettingsTest::set_data() {
    QTest::addColumn<QString>("freq");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("power");
    QTest::addColumn<bool>("external");
    QTest::addColumn<QString>("freqAfter");
    QTest::addColumn<QString>("powerAfter");
    QTest::addColumn<qint64>("millihertz");
    QTest::addColumn<int>("microwatts");

    // Power goes out in whole microwatts: 5 dBm is 10^0.5 mW, about 3.162 mW, hence 3162.
    QTest::newRow("12.5 MHz, 5 dBm") << "12.5" << MHz << "5" << false << "12.5"
                                     << "5" << 12'500'000'000LL << 3162;
    // The frequency is held in a double, so 4.1 MHz loses a millihertz and 2.1 MHz does not.
    QTest::newRow("4.1 MHz") << "4.1" << MHz << "10" << false << "4.1"
                             << "10" << 4'099'999'999LL << 10'000;
    QTest::newRow("2.1 MHz") << "2.1" << MHz << "10" << false << "2.1"
                             << "10" << 2'100'000'000LL << 10'000;
    // The seventh decimal of a MHz value is a tenth of a hertz, so this becomes 1,000,000.1 Hz or
    // 1,000,000,100 mHz and shows that fractions of a hertz survive.
    QTest::newRow("1.0000001 MHz") << "1.0000001" << MHz << "10" << true << "1.0000001"
                                   << "10" << 1'000'000'100LL << 10'000;
    QTest::newRow("100000 kHz") << "100000" << kHz << "10" << false << "100000"
                                << "10" << 100'000'000'000LL << 10'000;
    QTest::newRow("150000000 Hz") << "150000000" << Hz << "10" << false << "150000000"
                                  << "10" << 150'000'000'000LL << 10'000;
    QTest::newRow("no unit selected means Hz")
        << "150000000" << NoUnit << "10" << false << "150000000"
        << "10" << 150'000'000'000LL << 10'000;
    // The unit changed but not the number: each fallback means 100 MHz.
    QTest::newRow("100 with Hz") << "100" << Hz << "10" << false << "100000000"
                                 << "10" << 100'000'000'000LL << 10'000;
    // 100 kHz is refused, and the fallback text is written in the selected unit: 100000 with kHz,
    // 100000000 with Hz, 100 with MHz.
    QTest::newRow("100 with kHz") << "100" << kHz << "10" << false << "100000"
                                  << "10" << 100'000'000'000LL << 10'000;
    // A decimal comma is not accepted, so the text falls back instead of being read as 12 or 12.5.
    QTest::newRow("bad frequency") << "12,5" << MHz << "10" << false << "100"
                                   << "10" << 100'000'000'000LL << 10'000;
    // The lowest power accepted: -25 dBm is about 3.16 microwatts, which is sent as 3. One step
    // lower, the next row falls back to 10 dBm.
    QTest::newRow("-25 dBm") << "200" << MHz << "-25" << true << "200"
                             << "-25" << 200'000'000'000LL << 3;
    QTest::newRow("-26 dBm") << "1" << MHz << "-26" << false << "1"
                             << "10" << 1'000'000'000LL << 10'000;
    QTest::newRow("empty power") << "1" << MHz << "" << false << "1"
                                 << "10" << 1'000'000'000LL << 10'000;
}

void ManualSettingsTest::set() {
    QFETCH(QString, freq);
    QFETCH(int, unit);
    QFETCH(QString, power);
    QFETCH(bool, external);
    QFETCH(QString, freqAfter);
    QFETCH(QString, powerAfter);
    QFETCH(qint64, millihertz);
    QFETCH(int, microwatts);

    FormFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    form.Edit_man_freq->setText(freq);
    form.ComboBox_man_unit->setCurrentIndex(unit);
    form.Edit_man_power->setText(power);
    (external ? form.RadioButton_clk_src_external : form.RadioButton_clk_src_internal)
        ->setChecked(true);

    form.Button_man_set->click();

    QCOMPARE(form.Edit_man_freq->text(), freqAfter);
    QCOMPARE(form.Edit_man_power->text(), powerAfter);
    // The expected output report is built from the row's numbers, so a wrong fallback shows both
    // in the text and on the wire.
    const Reports expected = {report(SoftwareMode),
                              report(external ? ExternalClock : InternalClock),
                              outputReport(millihertz, microwatts)};
    const auto sent = f.takeCommands();
    QVERIFY(sent);
    QCOMPARE(toHex(*sent), toHex(expected));
}

void ManualSettingsTest::frontPanelHidesTheEntriesAndDisablesSweepStart() {
    FormFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;

    form.RadioButton_control_front_panel->click();
    QVERIFY(form.GroupBox_man_set->isHidden());
    // Choosing the front panel hides the entries at once, but Start stays enabled and nothing is
    // sent until Set is clicked.
    QVERIFY(form.Button_sweep_start->isEnabled());
    auto sent = f.takeCommands();
    QVERIFY(sent);
    QCOMPARE(toHex(*sent), QString());

    // The hidden entries are still validated and sent.
    form.Edit_man_freq->setText("12.5");
    form.Edit_man_power->setText("5");
    form.Button_man_set->click();
    QVERIFY(!form.Button_sweep_start->isEnabled());
    sent = f.takeCommands();
    QVERIFY(sent);
    // The last report holds 12.5 MHz as 12,500,000,000 mHz, or 0x02E90EDD00, in five bytes with
    // the low byte first, then 3162 microwatts, or 0x0C5A, as 5A 0C.
    QCOMPARE(toHex(*sent), toHex({report(FrontPanelMode), report(InternalClock),
                                  report("00 20 00 DD 0E E9 02 5A 0C")}));

    // Back to software: the entries show at once, Start waits for the next Set.
    form.RadioButton_control_software->click();
    QVERIFY(!form.GroupBox_man_set->isHidden());
    QVERIFY(!form.Button_sweep_start->isEnabled());
    form.Button_man_set->click();
    QVERIFY(form.Button_sweep_start->isEnabled());
    sent = f.takeCommands();
    QVERIFY(sent);
    // The entries kept their texts while hidden, so the output report is the same as before and
    // only the mode differs.
    QCOMPARE(toHex(*sent), toHex({report(SoftwareMode), report(InternalClock),
                                  report("00 20 00 DD 0E E9 02 5A 0C")}));
}

QTEST_MAIN(ManualSettingsTest)
#include "manual_test.moc"
