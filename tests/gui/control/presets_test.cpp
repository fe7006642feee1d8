/*
 * Checks that one click on Set sends all four presets, each as its own command with frequency and
 * power, in preset order. Every row fills the eight fields of a fresh window, then compares the
 * corrected texts and the reports received. A bad field is replaced on its own: the other fields
 * keep their texts and all four commands still go out.
 */
#include "form_fixture.h"

#include "protocol/report_codec.h"

#include <QTest>

using namespace control_gui;

class PresetsTest : public QObject {
    Q_OBJECT
private slots:
    void set_data();
    void set();
};

namespace {
// Frequency and power texts of presets 1 to 4.
using PresetTexts = QStringList;
using PresetValues = QList<QPair<qint64, int>>;
// One megahertz in millihertz. The type is 64 bits wide because 200 MHz is 200,000,000,000, too
// large for an int.
constexpr qint64 MHz = 1'000'000'000;

std::vector<std::pair<QLineEdit *, QLineEdit *>> presetFields(TForm1 &form) {
    return {{form.Edit_presets_1_freq, form.Edit_presets_1_power},
            {form.Edit_presets_2_freq, form.Edit_presets_2_power},
            {form.Edit_presets_3_freq, form.Edit_presets_3_power},
            {form.Edit_presets_4_freq, form.Edit_presets_4_power}};
}
} // namespace

void PresetsTest::set_data() {
    QTest::addColumn<PresetTexts>("texts");
    QTest::addColumn<PresetTexts>("textsAfter");
    QTest::addColumn<PresetValues>("sent");

    const PresetTexts initial = {"10", "10", "20", "10", "30", "10", "40", "10"};
    QTest::newRow("initial texts")
        << initial << initial
        << PresetValues{
               {10 * MHz, 10'000}, {20 * MHz, 10'000}, {30 * MHz, 10'000}, {40 * MHz, 10'000}};
    // Every frequency field falls back to 10, whatever its initial text.
    QTest::newRow("abc in preset 3")
        << PresetTexts{"10", "10", "20", "10", "abc", "10", "40", "10"}
        << PresetTexts{"10", "10", "20", "10", "10", "10", "40", "10"}
        << PresetValues{
               {10 * MHz, 10'000}, {20 * MHz, 10'000}, {10 * MHz, 10'000}, {40 * MHz, 10'000}};
    // Three ways to miss the range: above 10, below -25 and empty. Each becomes 10 dBm, while -25
    // itself stays and is sent as 3 microwatts.
    QTest::newRow("powers out of range")
        << PresetTexts{"10", "10.5", "20", "-30", "30", "", "40", "-25"}
        << PresetTexts{"10", "10", "20", "10", "30", "10", "40", "-25"}
        << PresetValues{{10 * MHz, 10'000}, {20 * MHz, 10'000}, {30 * MHz, 10'000}, {40 * MHz, 3}};
    // 200 MHz is still accepted and 200.5 is not. The powers 5, 0 and -10 dBm give 3162, 1000 and
    // 100 microwatts.
    QTest::newRow("bounds and fractions")
        << PresetTexts{"200", "5", "12.5", "0", "1", "-10", "200.5", "10"}
        << PresetTexts{"200", "5", "12.5", "0", "1", "-10", "10", "10"}
        << PresetValues{
               {200 * MHz, 3162}, {12'500'000'000, 1000}, {1 * MHz, 100}, {10 * MHz, 10'000}};
}

void PresetsTest::set() {
    QFETCH(PresetTexts, texts);
    QFETCH(PresetTexts, textsAfter);
    // The alias is needed here: the comma inside the full type would split the macro's arguments.
    QFETCH(PresetValues, sent);

    FormFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    const auto fields = presetFields(form);
    for (std::size_t n = 0; n < fields.size(); ++n) {
        // The texts alternate frequency and power, so preset n + 1 uses entries 2n and 2n + 1.
        fields[n].first->setText(texts[2 * n]);
        fields[n].second->setText(texts[2 * n + 1]);
    }

    form.Button_presets_set->click();

    PresetTexts after;
    for (const auto &[freq, power] : fields)
        after << freq->text() << power->text();
    QCOMPARE(after, textsAfter);
    Reports expected;
    for (int n = 0; n < sent.size(); ++n) {
        // Presets count from 1, so n = 0 to 3 gives the codes 0x21 to 0x24; the check below pins
        // the first one as a literal.
        const auto code = static_cast<std::uint8_t>(dds::protocol::CMD_PRESET + n + 1);
        expected.push_back(dds::protocol::encodeCommand(code, sent[n].first, sent[n].second));
    }
    QCOMPARE(expected.front()[1], 0x21);
    const auto received = f.takeCommands();
    QVERIFY(received);
    QCOMPARE(toHex(*received), toHex(expected));
}

QTEST_MAIN(PresetsTest)
#include "presets_test.moc"
