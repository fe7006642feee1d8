// SPDX-License-Identifier: MIT
// Setups in the window: saved from every page's fields, opened into them without sending
// anything, refused whole; the correction table as CSV.

#include "scpi/server/generator_instrument.h"
#include "scpi/server/scpi_server.h"
#include "support/control_cases.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"
#include "support/wire_text.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHostAddress>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <string>

using dds::test::widget;

using namespace dds::test;

namespace {

// A failed open marks the test failed but returns only from this helper, so the caller runs on.
// Earlier content is dropped, which lets each data row reuse one path, and newlines go out
// unchanged because no text mode is set.
void writeFile(const QString &path, const std::string &text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

// A file that can't be opened reads as an empty string; callers notice because they look for
// content that must be there.
std::string readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// Every field a setup holds, as the window shows it.
QStringList fields(TForm1 &form) {
    QStringList texts;
    // Only line edits named with the Edit_ prefix count. The name goes in front of the text, so a
    // difference in the compared lists shows which field it belongs to.
    for (QLineEdit *edit : form.findChildren<QLineEdit *>())
        if (edit->objectName().startsWith("Edit_"))
            texts << edit->objectName() + "=" + edit->text();
    texts << "unit=" + QString::number(widget<QComboBox>(form, "ComboBox_man_unit")->currentIndex())
          << "clock=" +
                 QString::number(TForm1::itemIndex(widget<QGroupBox>(form, "RadioGroup_clk_src")))
          << "control=" +
                 QString::number(TForm1::itemIndex(widget<QGroupBox>(form, "RadioGroup_control")))
          << "corr=" + QString::number(widget<QCheckBox>(form, "CheckBox_corr")->isChecked())
          << "mult=" + QString::number(widget<QComboBox>(form, "ComboBox_mult")->currentIndex())
          << "pump=" +
                 QString::number(widget<QComboBox>(form, "ComboBox_pump_curr")->currentIndex())
          << "fs=" + QString::number(TForm1::itemIndex(widget<QGroupBox>(form, "RadioGroup_PLL")));
    // Sorting makes the list independent of the order in which child widgets are found, so lists
    // from two windows compare entry by entry.
    texts.sort();
    return texts;
}

// Fields away from the window's initial contents, on every page.
void changeEveryPage(TForm1 &form) {
    widget<QLineEdit>(form, "Edit_man_freq")->setText("12500.5");
    widget<QComboBox>(form, "ComboBox_man_unit")->setCurrentIndex(1);
    widget<QLineEdit>(form, "Edit_man_power")->setText("-3.5");
    // The last radio button in child order is checked, which changes the group only if the window
    // starts on another item.
    widget<QGroupBox>(form, "RadioGroup_clk_src")
        ->findChildren<QRadioButton *>()
        .last()
        ->setChecked(true);
    widget<QLineEdit>(form, "Edit_sweep_time")->setText("250");
    widget<QLineEdit>(form, "Edit_sweep_stop")->setText("100");
    widget<QLineEdit>(form, "Edit_presets_3_freq")->setText("33.3");
    widget<QLineEdit>(form, "Edit_presets_4_power")->setText("-25");
    widget<QLineEdit>(form, "Edit_corr_050")->setText("1234");
    widget<QCheckBox>(form, "CheckBox_corr")->setChecked(false);
    widget<QComboBox>(form, "ComboBox_mult")->setCurrentIndex(0);
    widget<QComboBox>(form, "ComboBox_pump_curr")->setCurrentIndex(0);
    widget<QGroupBox>(form, "RadioGroup_PLL")
        ->findChildren<QRadioButton *>()
        .last()
        ->setChecked(true);
}

} // namespace

class WindowSetupTest : public QObject {
    Q_OBJECT
private slots:
    void savedAndOpenedIntoAnotherWindowWithoutSending();
    void aRefusedFileChangesNothing_data();
    void aRefusedFileChangesNothing();
    void theCorrectionTableAsCsv();
    void dsCtlAndTheServerRecallWhatTheWindowSavedToTheSameBytes();

private:
    // Shared by all slots and removed with the test object. Each slot uses file names of its own,
    // so none depends on what another left behind.
    QTemporaryDir dir;
};

void WindowSetupTest::savedAndOpenedIntoAnotherWindowWithoutSending() {
    const QString path = dir.filePath("bench.json");
    QStringList saved;
    {
        // The first window lives only in this block. It is gone before the second is built, so the
        // values can reach the second only through the file.
        WindowFixture f;
        QVERIFY(f.waitConnected());
        changeEveryPage(*f.form);
        f.form->saveSetupFile(path);
        saved = fields(*f.form);
    }
    WindowFixture f;
    QVERIFY(f.waitConnected());
    // Without this difference the comparison after the drop would pass even if nothing had been
    // opened.
    QVERIFY(fields(*f.form) != saved);
    // Dropped on the window, as a user would.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so acceptance, and after the drop the
    // fields, can be checked at once. Both events point at the same mime data, which must outlive
    // them.
    QCoreApplication::sendEvent(f.form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.form.get(), &drop);
    // Checked before the fields, so a failed opening shows its message instead of a long list
    // difference.
    QCOMPARE(f.errors.messages, QStringList());
    QCOMPARE(fields(*f.form), saved);
    QVERIFY(f.errors.messages.isEmpty());
    // Opening sends nothing: the user presses each page's Set.
    QTest::qWait(200);
    // The wait before this gives a wrongly sent command time to arrive; checked straight after the
    // drop, an empty list would prove little.
    QCOMPARE(hexStringList(f.commands()), QStringList());
}

void WindowSetupTest::aRefusedFileChangesNothing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("not JSON") << "{\"format\": "
                              << "setup: ";
    // Only the third preset, 300, is out of range. The two before it are good, so a loader that
    // filled fields while still checking would leave 10 and 20 behind and fail the field
    // comparison.
    QTest::newRow("out of range") << R"({"format": "dds-panel setup", "version": 1,
              "presets": [{"frequency": "10", "power": "0"}, {"frequency": "20", "power": "0"},
                          {"frequency": "300", "power": "0"}, {"frequency": "40", "power": "0"}]})"
                                  << "setup: ";
    QTest::newRow("a newer file") << R"({"format": "dds-panel setup", "version": 2})"
                                  << "setup: ";
}

void WindowSetupTest::aRefusedFileChangesNothing() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    const QString path = dir.filePath("bad.json");
    writeFile(path, text.toStdString());
    WindowFixture f;
    QVERIFY(f.waitConnected());
    const QStringList before = fields(*f.form);

    // QFAIL records the failure and returns, so reaching it means that openSetupFile did not
    // throw. The catch checks only the start of the message and prints all of it on a mismatch.
    try {
        f.form->openSetupFile(path);
        QFAIL("a refused file was opened");
    } catch (const std::exception &refused) {
        QVERIFY2(QString(refused.what()).startsWith(error), refused.what());
    }
    QCOMPARE(fields(*f.form), before);
}

void WindowSetupTest::theCorrectionTableAsCsv() {
    WindowFixture f;
    QVERIFY(f.waitConnected());
    TForm1 &form = *f.form;
    const QString path = dir.filePath("table.csv");
    widget<QLineEdit>(form, "Edit_corr_070")->setText("4321");
    form.saveCorrectionCsvFile(path);
    const std::string written = readFile(path);
    // Field 070 is written as frequency 70 without its leading zero, then the value: 4321 gives
    // the row 70,4321.
    QVERIFY(written.find("70,4321\n") != std::string::npos);

    // Overwritten first, so 4321 can come back only from the file.
    widget<QLineEdit>(form, "Edit_corr_070")->setText("8100");
    form.openCorrectionCsvFile(path);
    QCOMPARE(widget<QLineEdit>(form, "Edit_corr_070")->text(), QString("4321"));

    writeFile(path, "frequency_MHz,value_uW\n10,20000\n");
    try {
        form.openCorrectionCsvFile(path);
        QFAIL("a refused table was read");
    } catch (const std::exception &) {
    }
    QCOMPARE(widget<QLineEdit>(form, "Edit_corr_070")->text(), QString("4321"));
}

// A setup the window saves, applied by dds-ctl or recalled by the SCPI server, reaches the
// generator as the same bytes as the window's own Set buttons send, in the recall order (PLL,
// correction, presets, manual): the shared case tables' inputs and reports.
void WindowSetupTest::dsCtlAndTheServerRecallWhatTheWindowSavedToTheSameBytes() {
    namespace cc = control_cases;
    const cc::ManualCase &manual = cc::manualCases().front();
    const cc::PresetsCase &presets = cc::presetsCases().front();
    const cc::CorrectionCase &correction = cc::correctionCases().front();
    // A setup holds selected items only: a case with all three lists selected.
    const cc::PllCase &pll =
        *std::find_if(cc::pllCases().begin(), cc::pllCases().end(), [](const cc::PllCase &c) {
            return std::string(c.name) == "20 x, 125 uA, 320 MHz";
        });
    // The order matters, as the lists are compared position by position: the PLL report, the
    // sample clock report, then the three pages appended below.
    Reports expected = {cc::report(pll.pll), cc::report(pll.sampleClock)};
    for (const Reports &page :
         {cc::correctionReports(correction), cc::presetsReports(presets), manual.reports})
        expected.insert(expected.end(), page.begin(), page.end());

    const QString path = dir.filePath("shared.json");
    {
        WindowFixture f;
        QVERIFY(f.waitConnected());
        TForm1 &form = *f.form;
        // Only the manual and PLL fields are filled in. Correction, presets, clock source and
        // control keep the window's initial contents, so the first shared cases must describe
        // those same contents.
        widget<QLineEdit>(form, "Edit_man_freq")
            ->setText(QString::fromStdString(manual.inputs.frequency));
        widget<QComboBox>(form, "ComboBox_man_unit")->setCurrentIndex(manual.inputs.unitItem);
        widget<QLineEdit>(form, "Edit_man_power")
            ->setText(QString::fromStdString(manual.inputs.power));
        widget<QComboBox>(form, "ComboBox_mult")->setCurrentIndex(pll.inputs.multiplierItem);
        widget<QComboBox>(form, "ComboBox_pump_curr")->setCurrentIndex(pll.inputs.pumpItem);
        widget<QGroupBox>(form, "RadioGroup_PLL")
            ->findChildren<QRadioButton *>()[pll.inputs.sampleClockItem]
            ->setChecked(true);
        form.saveSetupFile(path);
        // Clicked in the order of the expected list; another order would send the same reports but
        // fail the comparison.
        for (QPushButton *set : {widget<QPushButton>(form, "Button_PLL_set"),
                                 widget<QPushButton>(form, "Button_corr_set"),
                                 widget<QPushButton>(form, "Button_presets_set"),
                                 widget<QPushButton>(form, "Button_man_set")})
            set->click();
        QVERIFY(f.waitForCommands(expected.size()));
        QCOMPARE(hexStringList(f.commands()), hexStringList(expected));
    }

    QProcess ctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the child process only; this process keeps its own runtime folder.
    env.insert("XDG_RUNTIME_DIR", dir.path());
    ctl.setProcessEnvironment(env);
    const QString log = dir.filePath("apply.log");
    ctl.start(QStringLiteral(DDS_CTL_PATH), {"--simulate", "--wire-log", log, "apply", path});
    // Also false when the program could not be started, so the exit code is read only after a real
    // run.
    QVERIFY(ctl.waitForFinished(30'000));
    QCOMPARE(ctl.exitCode(), 0);
    QStringList applied;
    for (const QString &line : QString::fromStdString(readFile(log)).split('\n')) {
        // Drops the first word of a log line, then keeps those marked with > and cuts the mark: "T
        // > 08 00" gives "08 00". Lines of nine zero bytes are skipped, since the expected list
        // has none.
        const QString body = line.section(' ', 1);
        if (body.startsWith("> ") && body.mid(2) != "00 00 00 00 00 00 00 00 00")
            applied << body.mid(2);
    }
    QCOMPARE(applied, hexStringList(expected));

    // And the SCPI server recalls it (MMEM:LOAD:STAT) to the same bytes.
    QTemporaryDir data;
    // Set before the window and server exist, and for this whole process. The recalled name
    // "shared" stands for shared.json in the setups folder below, which must be made first because
    // QFile::copy creates no folders.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QVERIFY(QDir().mkpath(data.filePath("dds-panel/setups")));
    QVERIFY(QFile::copy(path, data.filePath("dds-panel/setups/shared.json")));
    WindowFixture g;
    QVERIFY(g.waitConnected());
    // Declared after the window and before the server, so destruction runs server, instrument,
    // window, and the generator outlasts both of its users.
    dds::scpi::GeneratorInstrument instrument(g.form->generator());
    dds::scpi::ScpiServer server(instrument, "test");
    // Port 0 lets the system pick a free port, which the client then asks the server for.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(client.waitForConnected(5000));
    client.write("MMEM:LOAD:STAT \"shared\";*OPC?;:SYST:ERR?\n");
    // qWaitFor keeps this thread's event loop running, so the window and the server made here can
    // work while the client waits.
    QVERIFY(QTest::qWaitFor([&] { return client.canReadLine(); }, 5000));
    // The load itself answers nothing: 1 comes from *OPC? and the rest from SYST:ERR?, joined by a
    // semicolon on one line.
    QCOMPARE(client.readLine().trimmed(), QByteArray("1;0,\"No error\""));
    QVERIFY(g.waitForCommands(expected.size()));
    QCOMPARE(hexStringList(g.commands()), hexStringList(expected));
}

QTEST_MAIN(WindowSetupTest)
#include "tst_window_setup.moc"
