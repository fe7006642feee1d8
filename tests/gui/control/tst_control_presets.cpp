// SPDX-License-Identifier: MIT
#include "support/case_rows.h"
#include "support/control_cases.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QLineEdit>

using dds::test::widget;

using namespace dds::test;
namespace cc = control_cases;

// Checks that one press of Button_presets_set reads four pairs of frequency and power, writes the
// accepted texts back and sends the matching reports. Each row of presetsCases() fills a fresh
// window, clicks once, then compares the fields and the commands received.
class PresetsTest : public QObject {
    Q_OBJECT
private slots:
    void set_data();
    void set();
};

void PresetsTest::set_data() {
    addCaseRows(cc::presetsCases(), {"abc in preset 3", "bounds and fractions"});
}

// The handler reads all eight fields, in preset order, and writes each back.
void PresetsTest::set() {
    QFETCH(int, row);
    const cc::PresetsCase &c = cc::presetsCases()[row];

    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    // The position in this list is the link to the case: fields[n] takes its input from presets[n]
    // and is compared with textsAfter[n], so the pairs must stay in preset order.
    const std::vector<std::pair<QLineEdit *, QLineEdit *>> fields = {
        {widget<QLineEdit>(form, "Edit_presets_1_freq"),
         widget<QLineEdit>(form, "Edit_presets_1_power")},
        {widget<QLineEdit>(form, "Edit_presets_2_freq"),
         widget<QLineEdit>(form, "Edit_presets_2_power")},
        {widget<QLineEdit>(form, "Edit_presets_3_freq"),
         widget<QLineEdit>(form, "Edit_presets_3_power")},
        {widget<QLineEdit>(form, "Edit_presets_4_freq"),
         widget<QLineEdit>(form, "Edit_presets_4_power")}};
    // All fields are filled before the single click, so a bad entry such as "abc" in preset 3 is
    // handled together with good neighbours, which have expected texts of their own.
    for (std::size_t n = 0; n < fields.size(); ++n) {
        fields[n].first->setText(qText(c.inputs.presets[n].frequency));
        fields[n].second->setText(qText(c.inputs.presets[n].power));
    }

    widget<QPushButton>(form, "Button_presets_set")->click();

    for (std::size_t n = 0; n < fields.size(); ++n) {
        QCOMPARE(fields[n].first->text(), qText(c.textsAfter[n].frequency));
        QCOMPARE(fields[n].second->text(), qText(c.textsAfter[n].power));
    }
    const auto received = f.takeCommands();
    QVERIFY(received);
    // The whole list is compared, so an extra, lacking or reordered report fails the row.
    QCOMPARE(hexStringList(*received), hexStringList(cc::presetsReports(c)));
}

QTEST_MAIN(PresetsTest)
#include "tst_control_presets.moc"
