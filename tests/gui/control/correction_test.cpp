/*
 * Drives the correction page in a real window over the simulated generator and checks what a click
 * on Set leaves in the fields and puts on the wire. A successful Set gives fourteen commands:
 * thirteen table points with consecutive command codes, then one report that carries the check
 * box. Bad texts are replaced by 10000, while a fractional one raises an error before any command
 * goes out. Each test builds its own FormFixture and must wait for the connection before it
 * clicks.
 */
#include "form_fixture.h"

#include "protocol/report_codec.h"

#include <QCheckBox>
#include <QTest>

using namespace control_gui;

class CorrectionTest : public QObject {
    Q_OBJECT
private slots:
    void set_data();
    void set();
    void valueThatIsNotWholeSendsNothing();
};

namespace {
using Texts = QStringList;
using Values = QList<int>;

// Index i is the field at index i of correctionFields(). The texts must equal what a new window
// shows, because the error test compares against them without filling the fields first.
const Texts initialTexts = {"8000", "6800", "6800", "7100", "7500", "7900",
                            "8100", "8500", "9000", "9200", "9400", "10000"};

std::vector<QLineEdit *> correctionFields(TForm1 &form) {
    return {form.Edit_corr_010, form.Edit_corr_020, form.Edit_corr_030, form.Edit_corr_040,
            form.Edit_corr_050, form.Edit_corr_060, form.Edit_corr_070, form.Edit_corr_080,
            form.Edit_corr_090, form.Edit_corr_100, form.Edit_corr_110, form.Edit_corr_120};
}

Texts fieldTexts(TForm1 &form) {
    Texts texts;
    for (QLineEdit *field : correctionFields(form))
        texts << field->text();
    return texts;
}

// The list is taken by value, so the changes land in a copy and initialTexts stays as it is for
// the other rows.
Texts with(Texts texts, const QList<QPair<int, QString>> &changes) {
    for (const auto &[field, text] : changes)
        texts[field] = text;
    return texts;
}
} // namespace

void CorrectionTest::set_data() {
    QTest::addColumn<Texts>("texts");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<Texts>("textsAfter");
    QTest::addColumn<Values>("points");
    QTest::addColumn<QString>("state");

    // Thirteen points come from twelve fields: the first field's value is sent twice, as points 0
    // and 1, so field i is point i + 1.
    const Values initialPoints = {8000, 8000, 6800, 6800, 7100, 7500, 7900,
                                  8100, 8500, 9000, 9200, 9400, 10000};
    QTest::newRow("initial texts, correction on")
        << initialTexts << true << initialTexts << initialPoints << "00 12 00 00 03 00 00 00 00";
    QTest::newRow("check box cleared")
        << initialTexts << false << initialTexts << initialPoints << "00 12 00 00 01 00 00 00 00";
    // "0" is a valid value and stays, while "1e3" is refused although it reads as a number. Field
    // 3 holds the "0", so it shows up as point 4.
    QTest::newRow("bad values fall back to 10000")
        << with(initialTexts, {{0, "-5"}, {1, "10001"}, {2, ""}, {3, "0"}, {11, "1e3"}}) << true
        << with(initialTexts, {{0, "10000"}, {1, "10000"}, {2, "10000"}, {3, "0"}, {11, "10000"}})
        << Values{10000, 10000, 10000, 10000, 0, 7500, 7900, 8100, 8500, 9000, 9200, 9400, 10000}
        << "00 12 00 00 03 00 00 00 00";
}

void CorrectionTest::set() {
    QFETCH(Texts, texts);
    QFETCH(bool, ticked);
    QFETCH(Texts, textsAfter);
    QFETCH(Values, points);
    QFETCH(QString, state);

    FormFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    const auto fields = correctionFields(form);
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->setText(texts[i]);
    form.CheckBox_corr->setChecked(ticked);

    form.Button_corr_set->click();

    QCOMPARE(fieldTexts(form), textsAfter);
    Reports expected;
    for (int point = 0; point < points.size(); ++point) {
        const auto code = static_cast<std::uint8_t>(dds::protocol::CMD_CORRECTION + point);
        expected.push_back(dds::protocol::encodeCommand(code, 0, points[point]));
    }
    expected.push_back(report(state.toLatin1().constData()));
    const auto received = f.takeCommands();
    QVERIFY(received);
    QCOMPARE(toHex(*received), toHex(expected));
    // The expected list comes from the program's own encoder, so one report is also pinned as
    // literal bytes: 8000 is 0x1F40, sent low byte first as 40 1F.
    if (points.front() == 8000)
        QCOMPARE(toHex({received->front()}), toHex({report("00 25 00 00 00 00 00 40 1F")}));
    QCOMPARE(received->at(12)[1], 0x31);
}

// Reading every value before sending anything keeps the generator's table whole.
void CorrectionTest::valueThatIsNotWholeSendsNothing() {
    FormFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    ErrorRecorder errors;
    const auto before = f.generator->state();
    form.CheckBox_corr->setChecked(false);
    form.Edit_corr_050->setText("8000.5");
    form.Edit_corr_090->setText("abc");

    form.Button_corr_set->click();

    QCOMPARE(errors.messages, QStringList{"'8000.5' is not a valid integer value"});
    // Validation ran over all twelve before anything was read.
    QCOMPARE(fieldTexts(form), with(initialTexts, {{4, "8000.5"}, {8, "10000"}}));
    const auto received = f.takeCommands();
    QVERIFY(received);
    // An empty text means no command at all, so the cleared check box was not sent either.
    QCOMPARE(toHex(*received), QString());
    QVERIFY(f.generator->state().correction == before.correction);
    QCOMPARE(f.generator->state().correctionOn, before.correctionOn);
}

QTEST_MAIN(CorrectionTest)
#include "correction_test.moc"
