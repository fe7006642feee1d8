// SPDX-License-Identifier: MIT
#include "support/case_rows.h"
#include "support/control_cases.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QCheckBox>

using dds::test::widget;

using namespace dds::test;
namespace cc = control_cases;

// Drives the correction fields through the real window and compares both the texts left in them
// and the reports the simulated generator received. Each test function builds its own
// WindowFixture, so no field text or generator state carries over from one row to the next.
class CorrectionTest : public QObject {
    Q_OBJECT
private slots:
    void set_data();
    void set();
    void valueThatIsNotWholeSendsNothing();
};

namespace {

// The order is the contract here: entry i of a CorrectionTexts belongs to field i, in enter() as
// in fieldTexts(), so index 4 is Edit_corr_050 and index 8 is Edit_corr_090.
std::vector<QLineEdit *> correctionFields(TForm1 &form) {
    return {widget<QLineEdit>(form, "Edit_corr_010"), widget<QLineEdit>(form, "Edit_corr_020"),
            widget<QLineEdit>(form, "Edit_corr_030"), widget<QLineEdit>(form, "Edit_corr_040"),
            widget<QLineEdit>(form, "Edit_corr_050"), widget<QLineEdit>(form, "Edit_corr_060"),
            widget<QLineEdit>(form, "Edit_corr_070"), widget<QLineEdit>(form, "Edit_corr_080"),
            widget<QLineEdit>(form, "Edit_corr_090"), widget<QLineEdit>(form, "Edit_corr_100"),
            widget<QLineEdit>(form, "Edit_corr_110"), widget<QLineEdit>(form, "Edit_corr_120")};
}

QStringList fieldTexts(TForm1 &form) {
    QStringList texts;
    for (QLineEdit *field : correctionFields(form))
        texts << field->text();
    return texts;
}

QStringList qTexts(const cc::CorrectionTexts &texts) {
    QStringList list;
    for (const std::string &text : texts)
        list << qText(text);
    return list;
}

void enter(TForm1 &form, const cc::CorrectionTexts &texts, bool ticked) {
    const auto fields = correctionFields(form);
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->setText(qText(texts[i]));
    widget<QCheckBox>(form, "CheckBox_corr")->setChecked(ticked);
}

} // namespace

void CorrectionTest::set_data() {
    // set() fetches each row as an index into this same table.
    addCaseRows(cc::correctionCases(), {"check box cleared", "bad values fall back to 10000"});
}

// The handler reads the twelve fields in order and the check box, and writes each back.
void CorrectionTest::set() {
    QFETCH(int, row);
    const cc::CorrectionCase &c = cc::correctionCases()[row];

    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    enter(form, c.inputs.values, c.inputs.correctionOn);

    widget<QPushButton>(form, "Button_corr_set")->click();

    // Compared straight after the click with no wait, so the handler must have written the fields
    // back before click() returns.
    QCOMPARE(fieldTexts(form), qTexts(c.textsAfter));
    const auto received = f.takeCommands();
    QVERIFY(received);
    QCOMPARE(hexStringList(*received), hexStringList(cc::correctionReports(c)));
}

// Reading every value before sending anything keeps the generator's table whole; the error
// box names the value.
void CorrectionTest::valueThatIsNotWholeSendsNothing() {
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    // A copy taken before the click, to hold against the state afterwards.
    const auto before = f.generator->state();
    // Two kinds of bad value: 8000.5 is a number but not whole, abc is no number at all.
    const auto texts =
        cc::correctionTextsWith(cc::correctionInitialTexts(), {{4, "8000.5"}, {8, "abc"}});
    enter(form, texts, false);

    widget<QPushButton>(form, "Button_corr_set")->click();

    // Only one message: abc has already become 10000 by the time the values are read, while 8000.5
    // stays in its field and stops the Set.
    QCOMPARE(f.errors.messages, QStringList{"'8000.5' is not a valid integer value"});
    // Validation ran over all twelve before anything was read.
    QCOMPARE(fieldTexts(form), qTexts(cc::correctionTextsWith(cc::correctionInitialTexts(),
                                                              {{4, "8000.5"}, {8, "10000"}})));
    const auto received = f.takeCommands();
    // No value and an empty list differ: only the empty list shows that nothing was sent.
    QVERIFY(received);
    QCOMPARE(hexStringList(*received), QStringList());
    QVERIFY(f.generator->state().correction == before.correction);
    QCOMPARE(f.generator->state().correctionOn, before.correctionOn);
}

// The moc include below is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(CorrectionTest)
#include "tst_control_correction.moc"
