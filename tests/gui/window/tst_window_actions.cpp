// SPDX-License-Identifier: MIT
// The window's context menu: every action listed with its shortcut, opened by the right
// button, the Menu key and Shift+F10 (on a text field: its edit menu with the window's as a
// submenu), and each action doing what the control it stands for does.

#include "app/correction_curve_window.h"
#include "app/scpi_window_server.h"
#include "app/window_actions.h"
#include "device/wire_log.h"
#include "support/scpi_line_client.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace dds;
using test::widget;

namespace {

// Drives the main window on a simulated generator through three routes, the context menu, the
// keyboard shortcuts and direct triggers of its actions, and compares the effect with that of the
// page controls. Each test function and each data row gets a new fixture from init(), and
// cleanup() closes open popups before that fixture goes. Tests that send shortcuts or mouse clicks
// mostly call showForm() first, since these depend on the active window, while a plain trigger()
// works on a hidden one. Where a gesture opens a menu, openWith() sends it and openMenu() waits
// for the popup. File dialogs are answered by a callback queued before the action runs.
struct Listed {
    const char *name;
    QString text; // without its mnemonic; the SCPI entry's begins so
    QKeySequence keys;
};

// The correction curve's entry goes after the CSV entries, as in the window's own list.
const std::vector<Listed> MenuEntries = {
    {"Action_setup_open", "Open setup…", QKeySequence("Ctrl+O")},
    {"Action_setup_save", "Save setup…", QKeySequence("Ctrl+S")},
    {"Action_correction_csv_open", "Load correction table (CSV)…", QKeySequence("Ctrl+Shift+O")},
    {"Action_correction_csv_save", "Save correction table (CSV)…", QKeySequence("Ctrl+Shift+S")},
    {"Action_correction_curve", "Correction curve…", QKeySequence("Ctrl+Shift+G")},
    {"Action_response", "Frequency response…", QKeySequence("Ctrl+Shift+F")},
    {"Action_sweep_start", "Start sweep", QKeySequence("F5")},
    {"Action_sweep_stop", "Stop sweep", QKeySequence("Shift+F5")},
    {"Action_scpi", "Serve SCPI on 127.0.0.1 port ", QKeySequence("Ctrl+Shift+R")},
    {"Action_status_copy", "Copy status", QKeySequence("Ctrl+Shift+C")},
    {"Action_about", "About dds-panel", QKeySequence("F1")},
};

// Works on its own copy, so the action keeps its text. Each ampersand goes, wherever it stands.
QString withoutMnemonic(QString text) {
    return text.remove('&');
}

// Gives null when no menu shows up before qWaitFor() times out, so callers check the result before
// using it. The menu stays the window's; the caller must not delete it.
QMenu *openMenu() {
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor([&] {
            // The cast gives null for a popup that is not a menu, and the wait then goes on.
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        }))
        return nullptr;
    return menu;
}

// Popups stack, a submenu over its menu for instance, so closing the active one can bring up
// another. The loop ends when none is left.
void closeMenus() {
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

enum class Gesture { RightButton, MenuKey, ShiftF10 };

// Answers the next file dialog with path, as a user would.
void answerFileDialog(const QString &path) {
    // The answer is queued before the action is triggered, because the dialog's own event loop
    // keeps the caller waiting and only a callback run inside that loop can reach it. The path is
    // captured by value as this function has returned by then. If no file dialog appears in time,
    // the callback gives up silently and the test's check on the file or field shows the failure.
    QTimer::singleShot(0, [path] {
        QFileDialog *dialog = nullptr;
        if (!QTest::qWaitFor([&] {
                // Another modal widget, such as a message box, casts to null and is not taken for
                // the file dialog.
                dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                return dialog != nullptr;
            }))
            return;
        dialog->selectFile(path);
        // Past the dialog's own check, which waits for its folder listing to load.
        QMetaObject::invokeMethod(dialog, "done", Q_ARG(int, QDialog::Accepted));
    });
}

using Client = dds::test::ScpiLineClient;

} // namespace

// Lets the test table carry the enum in a QVariant. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Gesture)

class WindowActionsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theMenuListsEveryActionWithItsShortcut();
    void theMenuOpensEverywhere_data();
    void theMenuOpensEverywhere();
    void startAndStopAsThePageButtons();
    void startFollowsTheStartRule();
    void scpiOnAndOff();
    void scpiStartedByTheCommandLineIsTheMenusServer();
    void aPortThatCannotBeHadGoesToTheErrorBox();
    void copyStatusAsText();
    void aboutNamesTheProgramAndTheGenerator();
    void aboutNamesTheWireLog();
    void theFileActionsAnswerTheirDialogs();
    void theCurveActionShowsOneCurveWindow();

private:
    // Looked up afresh at each call, because copyStatusAsText() replaces the form halfway. A
    // reference kept from before destroyForm() must not be used after it.
    TForm1 &form() { return *fixture_->form; }
    // Gives null for a name no child action has, so the names passed in must match the actions'
    // object names exactly.
    QAction *action(const char *name) { return form().findChild<QAction *>(name); }
    // Shown and active, so that the window's shortcuts and the right button reach it.
    bool showForm();
    // The widget must be on the page in front and the form must be shown before this is called.
    void openWith(Gesture gesture, QWidget *on);

    // One folder for the whole run, as Qt Test uses a single object for all test functions.
    // Declared before the fixture, it is destroyed after it, so the folder outlives whatever the
    // fixture keeps there.
    QTemporaryDir runtime_;
    std::unique_ptr<test::WindowFixture> fixture_;
};

void WindowActionsTest::init() {
    // The generator's lock and the SCPI server's local socket go in the test's own folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    // Built after the environment variable is set, so that the window finds the test's folder from
    // its start.
    fixture_ = std::make_unique<test::WindowFixture>();
    // A failure here keeps the test function from running, so the tests may assume a connected
    // generator.
    QVERIFY(fixture_->waitConnected());
}

void WindowActionsTest::cleanup() {
    // Popups go first, while the window they belong to still exists.
    closeMenus();
    fixture_.reset();
}

// Activation is granted by the window system some time after it is asked for, hence the wait. It
// can be called again on a shown form to get the activation back after a dialog had it.
bool WindowActionsTest::showForm() {
    form().show();
    form().activateWindow();
    return QTest::qWaitForWindowActive(&form());
}

void WindowActionsTest::openWith(Gesture gesture, QWidget *on) {
    switch (gesture) {
    case Gesture::RightButton:
        // Through the window, as the platform delivers a click: Qt makes the context menu
        // event of it.
        QTest::mouseClick(form().windowHandle(), Qt::RightButton, {},
                          on->mapTo(&form(), on->rect().center()));
        break;
    case Gesture::MenuKey:
        // A keyboard gesture opens the menu of the widget with the focus, so the target needs it
        // first.
        on->setFocus();
        QTest::keyClick(on, Qt::Key_Menu);
        break;
    case Gesture::ShiftF10:
        on->setFocus();
        QTest::keyClick(on, Qt::Key_F10, Qt::ShiftModifier);
        break;
    }
}

void WindowActionsTest::theMenuListsEveryActionWithItsShortcut() {
    QVERIFY(showForm());
    openWith(Gesture::RightButton, widget(form(), "GroupBox_info_freq_power"));
    QMenu *menu = openMenu();
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QString("WindowMenu"));
    // Separators are left out here, which lets the expected table hold entries only and makes the
    // order comparable index by index.
    QList<QAction *> listed;
    for (QAction *entry : menu->actions())
        if (!entry->isSeparator())
            listed << entry;
    // Compared before the loop: QCOMPARE returns on a difference, so the indexing below cannot run
    // past the end of the shorter list.
    QCOMPARE(listed.size(), static_cast<qsizetype>(MenuEntries.size()));
    for (std::size_t i = 0; i < MenuEntries.size(); ++i) {
        const Listed &expected = MenuEntries[i];
        QAction *entry = listed[static_cast<qsizetype>(i)];
        QCOMPARE(entry->objectName(), QString(expected.name));
        // Only the beginning is compared, because the SCPI entry goes on with a port number that
        // the table does not fix.
        QVERIFY2(withoutMnemonic(entry->text()).startsWith(expected.text),
                 qPrintable(entry->text()));
        QCOMPARE(entry->shortcut(), expected.keys);
        // Qt can hide shortcuts in context menus, so having one set does not mean that the user
        // sees it.
        QVERIFY(entry->isShortcutVisibleInContextMenu());
        // The window's own, so that the shortcut works with the menu closed.
        QVERIFY(form().actions().contains(entry));
    }
}

void WindowActionsTest::theMenuOpensEverywhere_data() {
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<QString>("on");
    // True where the text field's own edit menu is expected to open, false where the window's menu
    // is.
    QTest::addColumn<bool>("field");
    const std::vector<std::pair<Gesture, QString>> gestures = {
        {Gesture::RightButton, "right button"},
        {Gesture::MenuKey, "Menu key"},
        {Gesture::ShiftF10, "Shift+F10"}};
    // Three gestures on three widgets make nine rows; the disabled field below adds a tenth.
    for (const auto &[gesture, name] : gestures) {
        QTest::addRow("%s on a button", qPrintable(name)) << gesture << "Button_man_set" << false;
        QTest::addRow("%s on a radio button", qPrintable(name))
            << gesture << "RadioButton_control_software" << false;
        QTest::addRow("%s on a field", qPrintable(name)) << gesture << "Edit_man_freq" << true;
    }
    // Only the right button is tried here, since a disabled widget cannot take the focus the key
    // gestures need. It counts as no field, because the window's menu is expected.
    QTest::addRow("right button on a disabled field")
        << Gesture::RightButton << "Edit_sweep_time" << false;
}

// On a text field the field's edit menu stays, with the window's as its last entry.
void WindowActionsTest::theMenuOpensEverywhere() {
    QFETCH(Gesture, gesture);
    QFETCH(QString, on);
    QFETCH(bool, field);
    QVERIFY(showForm());
    auto *pages = widget<QTabWidget>(form(), "PageControl1");
    QWidget *target = widget(form(), qPrintable(on));
    if (on == "Edit_sweep_time") {
        // A running sweep disables its fields; the window's menu opens over them.
        form().Button_sweep_startClick();
        // Makes sure that the row tests what its name says; on an enabled field the edit menu
        // would be the right answer.
        QVERIFY(!target->isEnabled());
    }
    // Climbs from the target to the window. indexOf() is -1 for everything but a page of the tab
    // widget, so the page that holds the target comes to the front, where it can be clicked and
    // focused.
    for (QWidget *page = target; page; page = page->parentWidget())
        if (pages->indexOf(page) >= 0)
            pages->setCurrentWidget(page);

    openWith(gesture, target);
    QMenu *menu = openMenu();
    QVERIFY(menu);
    if (!field) {
        QCOMPARE(menu->objectName(), QString("WindowMenu"));
        return;
    }
    QCOMPARE(menu->objectName(), QString("FieldMenu"));
    QStringList texts;
    // Qt's edit menu may put the shortcut into the text after a tab: "&Copy\tCtrl+C" becomes
    // "Copy".
    for (QAction *entry : menu->actions())
        texts << withoutMnemonic(entry->text()).section('\t', 0, 0);
    QVERIFY2(texts.contains("Copy") && texts.contains("Paste"), qPrintable(texts.join('|')));
    // The list cannot be empty here, as the check above found Copy and Paste in it.
    QAction *last = menu->actions().last();
    QVERIFY(last->menu());
    QCOMPARE(last->text(), WindowActions::FieldSubmenuTitle);
    // Compares action pointers, so the submenu must hold the window's very own actions, separators
    // included, in the same order. Copies with equal texts would fail.
    QCOMPARE(last->menu()->actions(), form().findChild<WindowActions *>()->entries());
}

// Start and Stop from the menu are the Sweep page's buttons: the same reports.
void WindowActionsTest::startAndStopAsThePageButtons() {
    QVERIFY(showForm());
    QVERIFY(!action("Action_sweep_stop")->isEnabled());
    widget<QPushButton>(form(), "Button_sweep_start")->click();
    // Waits for the start to reach the generator before stopping, so that each of the three runs
    // covers a sweep that really sent something.
    QVERIFY(fixture_->waitForCommands(1));
    widget<QPushButton>(form(), "Button_sweep_stop")->click();
    const auto byButtons = fixture_->takeCommands();
    // An empty reference would let the two comparisons below pass with nothing sent at all.
    QVERIFY(byButtons && !byButtons->empty());

    // Sent to the form and not to a button, so it is the action's shortcut that must catch it.
    QTest::keyClick(&form(), Qt::Key_F5);
    QVERIFY(form().Timer_sweep().isActive());
    QVERIFY(action("Action_sweep_stop")->isEnabled());
    QVERIFY(fixture_->waitForCommands(1));
    QTest::keyClick(&form(), Qt::Key_F5, Qt::ShiftModifier);
    QVERIFY(!form().Timer_sweep().isActive());
    QVERIFY(!action("Action_sweep_stop")->isEnabled());
    const auto byKeys = fixture_->takeCommands();
    QVERIFY(byKeys);
    QCOMPARE(test::hexStringList(*byKeys), test::hexStringList(*byButtons));

    action("Action_sweep_start")->trigger();
    QVERIFY(fixture_->waitForCommands(1));
    action("Action_sweep_stop")->trigger();
    const auto byMenu = fixture_->takeCommands();
    QVERIFY(byMenu);
    QCOMPARE(test::hexStringList(*byMenu), test::hexStringList(*byButtons));
    QVERIFY(fixture_->errors.messages.isEmpty());
}

// A Manual Set in front-panel control disables Start, button and action alike: its shortcut
// sends nothing. One in software control allows it again.
void WindowActionsTest::startFollowsTheStartRule() {
    QVERIFY(showForm());
    QAction *start = action("Action_sweep_start");
    QVERIFY(start->isEnabled());
    widget<QRadioButton>(form(), "RadioButton_control_front_panel")->setChecked(true);
    widget<QPushButton>(form(), "Button_man_set")->click();
    // Takes out what Manual Set itself sent, so that the later check sees only what followed.
    QVERIFY(fixture_->takeCommands());
    QVERIFY(!start->isEnabled());
    QVERIFY(!widget<QPushButton>(form(), "Button_sweep_start")->isEnabled());

    QTest::keyClick(&form(), Qt::Key_F5);
    // A disabled action ignores trigger() as well as its shortcut, so both ways are tried before
    // the checks.
    start->trigger();
    QVERIFY(!form().Timer_sweep().isActive());
    const auto sent = fixture_->takeCommands();
    QVERIFY(sent);
    // Compared as text, so that a failure prints the reports that were sent.
    QCOMPARE(test::hexStringList(*sent), QStringList());

    widget<QRadioButton>(form(), "RadioButton_control_software")->setChecked(true);
    widget<QPushButton>(form(), "Button_man_set")->click();
    QVERIFY(start->isEnabled());
    QTest::keyClick(&form(), Qt::Key_F5);
    QVERIFY(form().Timer_sweep().isActive());
}

void WindowActionsTest::scpiOnAndOff() {
    QVERIFY(showForm());
    PanelOptions options;
    // Port 0 lets the system choose a free port, so the test cannot clash with another program.
    // The number is known only once the server listens.
    options.scpiPort = 0;
    options.scpiAnnounce = false;
    form().scpiServer().setOptions(options);
    QAction *scpi = action("Action_scpi");
    QVERIFY(!scpi->isChecked());

    QTest::keyClick(&form(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(form().scpiServer().isListening());
    QVERIFY(scpi->isChecked());
    const quint16 port = form().scpiServer().port();
    QVERIFY(port != 0);
    QCOMPARE(scpi->text(), QString("Serving SCPI on 127.0.0.1 port %1").arg(port));
    {
        // The block ends this client before the server is stopped below.
        Client client(port);
        QVERIFY(client.connected());
        // The commas on both sides make the serial a whole field of the answer, not a part of a
        // longer one.
        QVERIFY2(client.ask("*IDN?").contains(",SIM-0001,"), "no identity");
    }

    scpi->trigger();
    QVERIFY(!form().scpiServer().isListening());
    QVERIFY(!scpi->isChecked());
    // Tries the number the server had. A refusal, unlike a timeout, shows that nothing listens
    // there any more.
    Client refused(port);
    QVERIFY(!refused.connected());
    QCOMPARE(refused.error(), QAbstractSocket::ConnectionRefusedError);
    QVERIFY(fixture_->errors.messages.isEmpty());
}

// --scpi starts the window's one server: the menu shows it on and stops it.
void WindowActionsTest::scpiStartedByTheCommandLineIsTheMenusServer() {
    PanelOptions options;
    options.scpiPort = 0;
    options.scpiAnnounce = false;
    form().scpiServer().setOptions(options);
    // Started without touching the action, which must therefore follow the server's state and not
    // just its own clicks.
    QVERIFY(form().scpiServer().start());
    QAction *scpi = action("Action_scpi");
    QVERIFY(scpi->isChecked());
    const quint16 port = form().scpiServer().port();
    QVERIFY(scpi->text().endsWith(QString("port %1").arg(port)));
    Client client(port);
    QVERIFY(client.connected());
    // Two lines in one go. The unknown command gives no answer, so the "1" belongs to *OPC? and
    // shows that the line before it has been dealt with.
    QCOMPARE(client.ask("NO:SUCH:COMMAND\n*OPC?"), QString("1"));

    scpi->trigger();
    QVERIFY(!form().scpiServer().isListening());
    // The client learns of the closed connection through the event loop, hence the wait.
    QVERIFY(QTest::qWaitFor([&] { return !client.connected(); }));
    scpi->trigger();
    // With port 0 in the options the second start may get another number, so the next client asks
    // the server for it again.
    QVERIFY(form().scpiServer().isListening());
    // The same instrument: the error the first client's command left is still queued.
    Client again(form().scpiServer().port());
    QVERIFY(again.connected());
    // -113 is SCPI's "undefined header". It comes from a client that is gone and a server run that
    // has ended, so neither may clear the queue.
    QVERIFY2(again.ask("SYST:ERR?").startsWith("-113,"), "the error queue was lost");
}

void WindowActionsTest::aPortThatCannotBeHadGoesToTheErrorBox() {
    QTcpServer taken;
    // Holds a free port for the rest of the test, which makes the failure certain on each machine
    // without a fixed number.
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    PanelOptions options;
    options.scpiPort = taken.serverPort();
    options.scpiAnnounce = false;
    form().scpiServer().setOptions(options);
    QAction *scpi = action("Action_scpi");
    scpi->trigger();
    QVERIFY(!form().scpiServer().isListening());
    // trigger() toggles a checkable action by itself, so after a failed start the check mark has
    // to be taken back.
    QVERIFY(!scpi->isChecked());
    QCOMPARE(fixture_->errors.messages.size(), 1);
    // Only the part up to the second colon is fixed; the reason after it is left open.
    QVERIFY2(
        fixture_->errors.messages.front().startsWith(
            QString("SCPI server: cannot listen on 127.0.0.1 port %1: ").arg(taken.serverPort())),
        qPrintable(fixture_->errors.messages.front()));
}

void WindowActionsTest::copyStatusAsText() {
    // With the poll stopped and the generator's answers withheld, the report delivered below
    // decides what the window shows.
    form().Timer_device_read().stop();
    fixture_->generator->setWithholdAnswers(true);
    // 100 MHz, 10 dBm, external clock, power supply attached, software control, PLL active
    // at 125 uA, power correction active.
    QVERIFY(fixture_->deliver({0, 0, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, 0xD3}));
    action("Action_status_copy")->trigger();
    // The whole text is compared, so the order of the lines and the final newline count too. There
    // is no power supply line while the supply is attached.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("Frequency: 100.0000000 MHz\n"
                                                           "Output power: 10.00 dBm\n"
                                                           "Clock source: External clock source\n"
                                                           "Control: Software-controlled\n"
                                                           "PLL: active\n"
                                                           "Charge pump current: 125 uA\n"
                                                           "Power correction: active\n"
                                                           "Connection: Connected\n"));

    // Before any report, and with the supply missing: as the window shows it.
    fixture_->destroyForm();
    // A new form has shown no report yet. The old one is destroyed first, so the two never hold
    // the generator together.
    fixture_->createForm();
    QVERIFY(fixture_->waitConnected());
    // The timer belongs to the new form and has to be stopped again. The withheld answers were set
    // on the generator and still apply.
    form().Timer_device_read().stop();
    QVERIFY(fixture_->deliver({0, 0, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, 0xD3 & ~0x02}));
    // 0xD3 & ~0x02 is 0xD1: this report differs from the first by one bit, the one behind the
    // power supply line checked next.
    action("Action_status_copy")->trigger();
    const QString text = QGuiApplication::clipboard()->text();
    QVERIFY2(text.endsWith("Connection: Connected\nPower supply: Attach power source\n"),
             qPrintable(text));
}

void WindowActionsTest::aboutNamesTheProgramAndTheGenerator() {
    // The key and a trigger() follow each other, and a single box must be there afterwards. The
    // box must not block either, or the test would not get past it.
    QTest::keyClick(&form(), Qt::Key_F1);
    action("Action_about")->trigger();
    const auto boxes = form().findChildren<QMessageBox *>("AboutBox");
    QCOMPARE(boxes.size(), 1);
    const QString text = boxes.front()->text();
    for (const QString &line :
         {QString("dds-panel " DDS_PANEL_VERSION), QString("Generator serial: SIM-0001"),
          "Release: " + form().generator().deviceRelease(), QString("Maker: Simulated"),
          QString("Product: DDS generator (simulated)")})
        QVERIFY2(text.contains(line + '\n') || text.endsWith(line), qPrintable(text));
    // The fixture's window has no wire log, so the line must be missing here; the next test covers
    // the other case.
    QVERIFY(!text.contains("Wire log"));
    boxes.front()->close();
}

void WindowActionsTest::aboutNamesTheWireLog() {
    const QString path = runtime_.filePath("wire.log");
    auto log = device::WireLog::open(path.toStdString());
    QVERIFY(log);
    // The fixture's form makes way for the one built below, which works on the same simulated bus.
    fixture_->destroyForm();
    generator::GeneratorSettings settings;
    settings.wireLog = *log;
    TForm1 logged(fixture_->bus->makeBackend(), settings);
    // Triggered before the event loop has run, so the new window has not taken the generator yet.
    // The check at the end relies on this.
    logged.findChild<QAction *>("Action_about")->trigger();
    auto *box = logged.findChild<QMessageBox *>("AboutBox");
    QVERIFY(box);
    // endsWith() also fixes the place of the line: the wire log comes last.
    QVERIFY2(box->text().endsWith("Wire log: " + path), qPrintable(box->text()));
    // Before the generator is taken.
    QVERIFY2(box->text().contains("No generator held"), qPrintable(box->text()));
}

// Each file action opens its dialog; the file chosen there is read or written, whichever
// page is shown.
void WindowActionsTest::theFileActionsAnswerTheirDialogs() {
    QVERIFY(showForm());
    auto *pages = widget<QTabWidget>(form(), "PageControl1");
    // Starts from the first page, so that the check for Corr further down shows what loading the
    // table does to the page.
    pages->setCurrentIndex(0);
    const QString table = runtime_.filePath("table.csv");
    widget<QLineEdit>(form(), "Edit_corr_070")->setText("4321");
    // Queued before the key press, since the dialog holds up the test until it is answered.
    answerFileDialog(table);
    QTest::keyClick(&form(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QFile::exists(table));

    // A value other than the saved 4321, so that the field can only show 4321 again if the file
    // was really read.
    widget<QLineEdit>(form(), "Edit_corr_070")->setText("8100");
    // The shortcuts reach the active window, which the dialog was.
    QVERIFY(showForm());
    answerFileDialog(table);
    QTest::keyClick(&form(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(widget<QLineEdit>(form(), "Edit_corr_070")->text(), QString("4321"));
    QCOMPARE(pages->currentWidget()->objectName(), QString("Corr"));

    const QString setup = runtime_.filePath("bench.json");
    widget<QLineEdit>(form(), "Edit_man_freq")->setText("12.5");
    answerFileDialog(setup);
    // The setup entries are triggered directly, which needs no active window, so showForm() is not
    // repeated here.
    action("Action_setup_save")->trigger();
    QVERIFY(QFile::exists(setup));
    // The same round trip as for the table: 12.5 is saved, 99 overwrites it, and loading must
    // bring 12.5 back.
    widget<QLineEdit>(form(), "Edit_man_freq")->setText("99");
    answerFileDialog(setup);
    action("Action_setup_open")->trigger();
    QCOMPARE(widget<QLineEdit>(form(), "Edit_man_freq")->text(), QString("12.5"));
    QVERIFY(fixture_->errors.messages.isEmpty());
}

void WindowActionsTest::theCurveActionShowsOneCurveWindow() {
    action("Action_correction_curve")->trigger();
    action("Action_correction_curve")->trigger();
    // Found among the form's children, so the window belongs to the form and goes with it. The
    // second trigger must show the first window again, not add one.
    const auto windows = form().findChildren<CorrectionCurveWindow *>();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.front()->isVisible());
    windows.front()->close();
}

// Makes a main() with a QApplication, which widgets need. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WindowActionsTest)
#include "tst_window_actions.moc"
