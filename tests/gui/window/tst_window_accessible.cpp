// SPDX-License-Identifier: MIT
// The window for a screen reader and the keyboard: every control in the accessible tree with
// its role, a name from its label and a description with its unit; the sweep fields disabled
// there while a sweep runs; Enter in a page's field sends exactly what its Set sends, and
// nothing on the Sweep page or in the unit list; Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and
// Ctrl+PgUp turn the pages from inside a field.

#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace dds;
using test::widget;

namespace {

// Every interface under root, each once, keyed by its object (controls without one, such as
// the tabs, only in the list).
struct AccessibleTree {
    std::vector<QAccessibleInterface *> all;
    std::map<const QObject *, QAccessibleInterface *> byObject;
};

void walk(QAccessibleInterface *node, AccessibleTree &tree, int depth) {
    constexpr int DeepestNesting = 32;
    if (!node || depth > DeepestNesting)
        return;
    tree.all.push_back(node);
    if (node->object())
        tree.byObject.emplace(node->object(), node);
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), tree, depth + 1);
}

AccessibleTree accessibleTree(QWidget &window) {
    AccessibleTree tree;
    walk(QAccessible::queryAccessibleInterface(&window), tree, 0);
    return tree;
}

// What a control is called. A list's name is its value on this platform (Qt's combo boxes
// on Linux), and a screen reader takes its label from the label relation instead.
QString called(QAccessibleInterface *node) {
    const QString name = node->text(QAccessible::Name);
    if (name != node->text(QAccessible::Value) || node->role() != QAccessible::ComboBox)
        return name;
    QStringList labels;
    for (const auto &[label, relation] : node->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    return labels.join(QStringLiteral(", "));
}

// What a screen reader says on reaching a control: what it is called, its description and
// its value.
QString spoken(QAccessibleInterface *node) {
    QStringList parts;
    for (const QString &text :
         {called(node), node->text(QAccessible::Description), node->text(QAccessible::Value)}) {
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

Q_DECLARE_METATYPE(QAccessible::Role)

class WindowAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    // As with a screen reader listening: the window's changes are told as accessible events.
    void initTestCase() { QAccessible::setActive(true); }

    void init() {
        fixture_ = std::make_unique<test::WindowFixture>();
        QVERIFY(fixture_->waitConnected());
        TForm1 &form = *fixture_->form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    void cleanup() { fixture_.reset(); }

    void controlsReadTheirLabels_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("said");
        const auto row = [](const QString &control, QAccessible::Role role, const QString &said) {
            QTest::newRow(qPrintable(control)) << control << role << said;
        };
        row("Edit_man_freq", QAccessible::EditableText, "Frequency, MHz, 100");
        row("Edit_man_power", QAccessible::EditableText, "Output power, dBm, 10 dBm max., 10");
        row("ComboBox_man_unit", QAccessible::ComboBox, "Frequency unit, MHz");
        row("Edit_sweep_time", QAccessible::EditableText, "Sweep time, ms, 1000");
        row("Edit_sweep_power", QAccessible::EditableText, "Output power, dBm, 10");
        row("Edit_sweep_start", QAccessible::EditableText, "Start, MHz, 1");
        row("Edit_sweep_step", QAccessible::EditableText, "Step, MHz, 1");
        row("Edit_sweep_stop", QAccessible::EditableText, "Stop, MHz, 150");
        const QStringList presetFrequencies = {"10", "20", "30", "40"};
        for (int preset = 1; preset <= 4; ++preset) {
            row(QString("Edit_presets_%1_freq").arg(preset), QAccessible::EditableText,
                QString("Preset number %1 frequency, MHz, %2")
                    .arg(preset)
                    .arg(presetFrequencies[preset - 1]));
            row(QString("Edit_presets_%1_power").arg(preset), QAccessible::EditableText,
                QString("Preset number %1 power, dBm, 10").arg(preset));
        }
        const QStringList corrections = {"8000", "6800", "6800", "7100", "7500", "7900",
                                         "8100", "8500", "9000", "9200", "9400", "10000"};
        for (int row10 = 1; row10 <= 12; ++row10) {
            const QString megahertz = QString("%1").arg(row10 * 10, 3, 10, QChar('0'));
            row("Edit_corr_" + megahertz, QAccessible::EditableText,
                QString("%1 MHz, uW, %2").arg(row10 * 10).arg(corrections[row10 - 1]));
        }
        // Labelled by their caption and their group.
        row("ComboBox_mult", QAccessible::ComboBox,
            "Multiplier factor (default = 5 x), for external clock source only, PLL settings, 5 x");
        row("ComboBox_pump_curr", QAccessible::ComboBox,
            "Charge pump current (default = 150 uA), PLL settings, 150 uA");
        // Buttons say which page they send.
        row("Button_man_set", QAccessible::PushButton, "Set, Manual settings");
        row("Button_presets_set", QAccessible::PushButton, "Set, Presets");
        row("Button_corr_set", QAccessible::PushButton, "Set, Power correction");
        row("Button_PLL_set", QAccessible::PushButton, "Set, PLL settings");
        row("Button_sweep_start", QAccessible::PushButton, "Start, Sweep");
        row("Button_sweep_stop", QAccessible::PushButton, "Stop, Sweep");
        row("RadioGroup_clk_src", QAccessible::Grouping, "Clock source");
        row("RadioButton_clk_src_internal", QAccessible::RadioButton, "Internal");
        row("RadioButton_clk_src_external", QAccessible::RadioButton, "External");
        row("RadioGroup_control", QAccessible::Grouping, "Control");
        row("RadioButton_control_software", QAccessible::RadioButton, "Software");
        row("RadioButton_control_front_panel", QAccessible::RadioButton, "Front panel");
        row("RadioGroup_PLL", QAccessible::Grouping, "Fs");
        row("CheckBox_corr", QAccessible::CheckBox, "Output power correction");
        // Status texts are read with their caption, or as they stand.
        row("Label_info_freq", QAccessible::StaticText, "---, Frequency");
        row("Label_info_power", QAccessible::StaticText, "---, Output power");
        row("Label_info_clk_src", QAccessible::StaticText, "---");
        row("Label_ack", QAccessible::StaticText, "---, Acknowledge mark");
    }

    void controlsReadTheirLabels() {
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, said);
        const AccessibleTree tree = accessibleTree(*fixture_->form);
        const auto found = tree.byObject.find(widget(*fixture_->form, qPrintable(control)));
        QVERIFY2(found != tree.byObject.end(), "not in the window's accessible tree");
        QCOMPARE(found->second->role(), role);
        QCOMPARE(spoken(found->second), said);
    }

    // The pages are tabs named by their captions, and each page is named as its tab.
    void pagesAreNamedTabs() {
        TForm1 &form = *fixture_->form;
        auto *pages = widget<QTabWidget>(form, "PageControl1");
        const AccessibleTree tree = accessibleTree(form);
        const auto tabList = tree.byObject.find(pages->tabBar());
        QVERIFY(tabList != tree.byObject.end());
        QCOMPARE(tabList->second->role(), QAccessible::PageTabList);
        QStringList tabs;
        for (QAccessibleInterface *node : tree.all) {
            if (node->role() == QAccessible::PageTab)
                tabs << node->text(QAccessible::Name);
        }
        const QStringList captions = {"Status",  "Manual settings",  "Sweep",
                                      "Presets", "Power correction", "PLL settings"};
        QCOMPARE(tabs, captions);
        for (int i = 0; i < pages->count(); ++i) {
            const auto page = tree.byObject.find(pages->widget(i));
            QVERIFY(page != tree.byObject.end());
            QCOMPARE(page->second->text(QAccessible::Name), captions[i]);
        }
    }

    // Every control the keyboard reaches has something to be called by, and the frequency's
    // description follows the unit chosen.
    void everyFocusableControlIsNamed() {
        TForm1 &form = *fixture_->form;
        auto *pages = widget<QTabWidget>(form, "PageControl1");
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            int focusable = 0;
            for (QAccessibleInterface *node : accessibleTree(form).all) {
                const QAccessible::State state = node->state();
                // A control that hands its focus on (the page control to its tabs) is read
                // as the one it hands it to.
                const auto *control = qobject_cast<const QWidget *>(node->object());
                if (!state.focusable || state.invisible || (control && control->focusProxy()))
                    continue;
                ++focusable;
                QVERIFY2(!called(node).isEmpty() || !node->text(QAccessible::Description).isEmpty(),
                         qPrintable(node->object() ? node->object()->objectName()
                                                   : QString::number(int(node->role()), 16)));
            }
            QVERIFY(focusable > 0);
        }
        widget<QComboBox>(form, "ComboBox_man_unit")->setCurrentText("kHz");
        QCOMPARE(QAccessible::queryAccessibleInterface(widget(form, "Edit_man_freq"))
                     ->text(QAccessible::Description),
                 QString("kHz"));
    }

    // A running sweep's fields are disabled for the screen reader as on screen, and come
    // back with Stop.
    void sweepFieldsAreDisabledWhileASweepRuns() {
        TForm1 &form = *fixture_->form;
        const auto states = [&] {
            std::vector<QAccessible::State> all;
            for (QLineEdit *field : test::sweepFields(form))
                all.push_back(QAccessible::queryAccessibleInterface(field)->state());
            return all;
        };
        widget<QTabWidget>(form, "PageControl1")->setCurrentWidget(widget(form, "Sweep"));
        for (const QAccessible::State &state : states()) {
            QVERIFY(state.focusable);
            QVERIFY(!state.disabled);
        }
        widget<QPushButton>(form, "Button_sweep_start")->click();
        QVERIFY(form.generator().sweepRunning());
        for (const QAccessible::State &state : states())
            QVERIFY(state.disabled);
        widget<QPushButton>(form, "Button_sweep_stop")->click();
        QTRY_VERIFY(test::allEnabled(test::sweepFields(form)));
        for (const QAccessible::State &state : states())
            QVERIFY(!state.disabled);
    }

    void enterPressesThePagesSet_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("typed");
        const auto row = [](const char *page, const char *field, const char *set,
                            const char *typed = "") {
            QTest::newRow(field) << page << field << set << typed;
        };
        row("Settings", "Edit_man_freq", "Button_man_set", "12.5");
        row("Settings", "Edit_man_power", "Button_man_set", "abc");
        row("Settings", "RadioButton_control_front_panel", "Button_man_set");
        row("Special", "Edit_presets_4_power", "Button_presets_set", "-30");
        row("Special", "Edit_presets_1_freq", "Button_presets_set", "200");
        row("Corr", "Edit_corr_010", "Button_corr_set", "0");
        row("Corr", "Edit_corr_120", "Button_corr_set", "10001");
        row("Corr", "CheckBox_corr", "Button_corr_set");
        row("PLL", "ComboBox_mult", "Button_PLL_set");
        row("PLL", "ComboBox_pump_curr", "Button_PLL_set");
        row("PLL", "RadioGroup_PLL", "Button_PLL_set");
    }

    // Compared with a click of Set on the same texts: Return, then the keypad's Enter, each
    // on the texts as typed (a bad one is replaced by its fallback both times).
    void enterPressesThePagesSet() {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, set);
        QFETCH(QString, typed);
        TForm1 &form = *fixture_->form;
        widget<QTabWidget>(form, "PageControl1")->setCurrentWidget(widget(form, qPrintable(page)));
        QWidget *control = widget(form, qPrintable(field));
        if (auto *group = qobject_cast<QGroupBox *>(control))
            control = group->findChildren<QRadioButton *>().front();
        const auto retype = [&] {
            if (auto *edit = qobject_cast<QLineEdit *>(control); edit && !typed.isEmpty())
                edit->setText(typed);
            if (auto *list = qobject_cast<QComboBox *>(control); list && !typed.isEmpty())
                list->setCurrentText(typed);
        };
        retype();
        widget<QPushButton>(form, qPrintable(set))->click();
        const test::Reports clicked = sent();
        QVERIFY(!clicked.empty());

        for (const auto &[key, modifiers] :
             {std::pair{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}}) {
            retype();
            control->setFocus();
            QTRY_VERIFY(control->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            QCOMPARE(test::hexStringList(sent()), test::hexStringList(clicked));
        }
        // Held down, Enter sends one Set, not one per repeat.
        QTest::sendKeyEvent(QTest::KeyAction::Press, QApplication::focusWidget(), Qt::Key_Return,
                            QString("\r"), Qt::NoModifier);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
        QApplication::sendEvent(QApplication::focusWidget(), &repeat);
        QTest::sendKeyEvent(QTest::KeyAction::Release, QApplication::focusWidget(), Qt::Key_Return,
                            QString("\r"), Qt::NoModifier);
        QCOMPARE(sent().size(), clicked.size());
    }

    void enterSendsNothing_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        for (const char *field :
             {"Edit_sweep_time", "Edit_sweep_power", "Edit_sweep_start", "Edit_sweep_step",
              "Edit_sweep_stop", "Button_sweep_start", "Button_sweep_stop"})
            QTest::newRow(field) << "Sweep" << field;
        // The unit list takes the typed unit on Enter, as before.
        QTest::newRow("ComboBox_man_unit") << "Settings"
                                           << "ComboBox_man_unit";
    }

    // No sweep starts from a stray Enter on the Sweep page, and nothing is sent.
    void enterSendsNothing() {
        QFETCH(QString, page);
        QFETCH(QString, field);
        TForm1 &form = *fixture_->form;
        widget<QTabWidget>(form, "PageControl1")->setCurrentWidget(widget(form, qPrintable(page)));
        QWidget *control = widget(form, qPrintable(field));
        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!form.generator().sweepRunning());
        QVERIFY(sent().empty());
    }

    void pageKeysTurnPages_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+Tab") << 1 << "Edit_man_freq" << int(Qt::Key_Tab) << ctrl << 2;
        QTest::newRow("Ctrl+Shift+Tab (Backtab)")
            << 1 << "Edit_man_power" << int(Qt::Key_Backtab) << ctrlShift << 0;
        QTest::newRow("Ctrl+Shift+Tab")
            << 2 << "Edit_sweep_start" << int(Qt::Key_Tab) << ctrlShift << 1;
        QTest::newRow("Ctrl+PgDn")
            << 3 << "Edit_presets_1_freq" << int(Qt::Key_PageDown) << ctrl << 4;
        QTest::newRow("Ctrl+PgUp") << 4 << "Edit_corr_050" << int(Qt::Key_PageUp) << ctrl << 3;
        QTest::newRow("Ctrl+PgDn from a list")
            << 1 << "ComboBox_man_unit" << int(Qt::Key_PageDown) << ctrl << 2;
        QTest::newRow("Ctrl+PgDn wraps")
            << 5 << "ComboBox_mult" << int(Qt::Key_PageDown) << ctrl << 0;
        QTest::newRow("Ctrl+Tab wraps")
            << 5 << "ComboBox_pump_curr" << int(Qt::Key_Tab) << ctrl << 0;
        QTest::newRow("Ctrl+PgUp from a button")
            << 1 << "Button_man_set" << int(Qt::Key_PageUp) << ctrl << 0;
        QTest::newRow("Ctrl+PgUp wraps") << 0 << "" << int(Qt::Key_PageUp) << ctrl << 5;
    }

    void pageKeysTurnPages() {
        QFETCH(int, from);
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        TForm1 &form = *fixture_->form;
        auto *pages = widget<QTabWidget>(form, "PageControl1");
        pages->setCurrentIndex(from);
        QWidget *focus = field.isEmpty() ? pages->tabBar() : widget(form, qPrintable(field));
        focus->setFocus();
        QTRY_VERIFY(focus->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pages->currentIndex(), to);
        QVERIFY(sent().empty());
    }

    // Round the six pages and back from a field: the focus follows onto each page (or the
    // tabs, on the Status page, which has nothing to focus), so the keys keep working.
    void pageKeysGoRoundFromAField() {
        TForm1 &form = *fixture_->form;
        auto *pages = widget<QTabWidget>(form, "PageControl1");
        pages->setCurrentIndex(1);
        widget(form, "Edit_man_freq")->setFocus();
        QTRY_VERIFY(widget(form, "Edit_man_freq")->hasFocus());
        for (int turn = 1; turn <= pages->count(); ++turn) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(pages->currentIndex(), (1 + turn) % pages->count());
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QVERIFY(focus->isVisible());
            QVERIFY(pages->currentWidget()->isAncestorOf(focus) || focus == pages->tabBar());
        }
        QCOMPARE(pages->currentIndex(), 1);
    }

private:
    // What the generator received since the last call, once everything submitted so far is
    // written.
    test::Reports sent() {
        bool written = false;
        fixture_->form->generator().whenWritten(fixture_->form.get(), [&] { written = true; });
        if (!QTest::qWaitFor([&] { return written; }, 5000))
            return {};
        test::Reports all = fixture_->commands();
        fixture_->generator->clearWireLog();
        return all;
    }

    std::unique_ptr<test::WindowFixture> fixture_;
};

QTEST_MAIN(WindowAccessibleTest)
#include "tst_window_accessible.moc"
