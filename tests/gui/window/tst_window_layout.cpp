// SPDX-License-Identifier: MIT
// The window as built: every control's kind, place, size, caption and initial contents, the
// pages, the tab key's path, the window frame, and that every caption fits its control.

#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include <set>
#include <vector>

using dds::test::widget;

namespace {

// Differs from -1, which Qt uses for a combo box with nothing selected. With -1 here, an empty
// selection could not be told from a control that has no selection at all.
constexpr int NotApplicable = -2;

// What one control should look like. The defaults suit plain controls, so only combo boxes, radio
// groups and the check box need to fill in the last three members.
struct Row {
    // The object name, by which controls() finds the widget; it has to be unique within the form.
    QString name;
    QString className;
    QString parent;
    // Relative to the parent named above, not to the window. For labels only the position is
    // compared and the text must fit; for other controls the size must match as well.
    QRect geometry;
    QString text; // caption, title or text
    QStringList items = {};
    int selected = NotApplicable; // combo box index or radio group item index
    // 1 for checked and 0 for unchecked; with NotApplicable the state is not looked at.
    int checked = NotApplicable;
};

// Builds "Disabled" followed by "4 x" to "20 x", 18 entries in all. Factor f is at index f - 3, so
// the default "5 x" is at index 2, as the row for ComboBox_mult expects.
QStringList multiplierItems() {
    QStringList items{"Disabled"};
    for (int factor = 4; factor <= 20; ++factor)
        items << QString("%1 x").arg(factor);
    return items;
}

// Controls that differ freely are written out, while the preset and correction grids are generated
// from their row spacing. The order of the rows does not matter, since each is looked up by name.
// A control added to the form without a row here is not noticed by controls().
std::vector<Row> expectedRows() {
    std::vector<Row> rows = {
        {"Label_device_conn_check", "QLabel", "Form1", {24, 440, 66, 13}, "Disconnected"},
        {"Label_device_power_check", "QLabel", "Form1", {24, 456, 98, 13}, "Attach power source"},
        {"Label_ack", "QLabel", "Form1", {344, 448, 13, 13}, "---"},
        {"PageControl1", "QTabWidget", "Form1", {0, 0, 385, 433}, ""},

        {"GroupBox_info_freq_power", "QGroupBox", "Info", {16, 8, 161, 105}, ""},
        {"Label_info_power_label",
         "QLabel",
         "GroupBox_info_freq_power",
         {16, 56, 64, 13},
         "Output power"},
        {"Label_info_power", "QLabel", "GroupBox_info_freq_power", {16, 72, 9, 13}, "---"},
        {"Label_info_freq_label",
         "QLabel",
         "GroupBox_info_freq_power",
         {16, 16, 50, 13},
         "Frequency"},
        {"Label_info_freq", "QLabel", "GroupBox_info_freq_power", {16, 32, 9, 13}, "---"},
        {"GroupBox_info_control_clk_src", "QGroupBox", "Info", {184, 8, 169, 105}, ""},
        {"Label_info_clk_src", "QLabel", "GroupBox_info_control_clk_src", {16, 16, 9, 13}, "---"},
        {"Label_info_control", "QLabel", "GroupBox_info_control_clk_src", {16, 32, 9, 13}, "---"},
        {"Label_info_PLL", "QLabel", "GroupBox_info_control_clk_src", {16, 48, 9, 13}, "---"},
        {"Label_info_char_pump", "QLabel", "GroupBox_info_control_clk_src", {16, 64, 9, 13}, "---"},
        {"Label_info_power_corr",
         "QLabel",
         "GroupBox_info_control_clk_src",
         {16, 80, 9, 13},
         "---"},

        {"Button_man_set", "QPushButton", "Settings", {16, 256, 337, 57}, "Set"},
        {"RadioGroup_clk_src",
         "QGroupBox",
         "Settings",
         {16, 136, 161, 105},
         "Clock source",
         {"Internal", "External"},
         0},
        {"RadioGroup_control",
         "QGroupBox",
         "Settings",
         {192, 136, 161, 105},
         "Control",
         {"Software", "Front panel"},
         0},
        {"GroupBox_man_set", "QGroupBox", "Settings", {16, 8, 337, 121}, ""},
        {"Label4", "QLabel", "GroupBox_man_set", {16, 64, 64, 13}, "Output power"},
        {"Label3", "QLabel", "GroupBox_man_set", {16, 16, 50, 13}, "Frequency"},
        {"Label5", "QLabel", "GroupBox_man_set", {120, 83, 21, 13}, "dBm"},
        {"Label_man_warning", "QLabel", "GroupBox_man_set", {168, 83, 73, 13}, "10 dBm max."},
        {"Edit_man_freq", "QLineEdit", "GroupBox_man_set", {16, 32, 97, 21}, "100"},
        {"Edit_man_power", "QLineEdit", "GroupBox_man_set", {16, 80, 97, 21}, "10"},
        // Filled at creation: see FormCreate.
        {"ComboBox_man_unit",
         "QComboBox",
         "GroupBox_man_set",
         {112, 32, 57, 21},
         "MHz",
         {"Hz", "kHz", "MHz"},
         2},

        {"GroupBox_sweep_freq", "QGroupBox", "Sweep", {16, 96, 337, 153}, ""},
        {"Label_sweep_start", "QLabel", "GroupBox_sweep_freq", {16, 16, 22, 13}, "Start"},
        {"Label_sweep_step", "QLabel", "GroupBox_sweep_freq", {16, 56, 22, 13}, "Step"},
        {"Label_sweep_stop", "QLabel", "GroupBox_sweep_freq", {16, 96, 22, 13}, "Stop"},
        {"Label_sweep_start_unit", "QLabel", "GroupBox_sweep_freq", {144, 36, 22, 13}, "MHz"},
        {"Label_sweep_step_unit", "QLabel", "GroupBox_sweep_freq", {144, 76, 22, 13}, "MHz"},
        {"Label_sweep_stop_unit", "QLabel", "GroupBox_sweep_freq", {144, 116, 22, 13}, "MHz"},
        {"Edit_sweep_stop", "QLineEdit", "GroupBox_sweep_freq", {16, 112, 121, 21}, "150"},
        {"Edit_sweep_step", "QLineEdit", "GroupBox_sweep_freq", {16, 72, 121, 21}, "1"},
        {"Edit_sweep_start", "QLineEdit", "GroupBox_sweep_freq", {16, 32, 121, 21}, "1"},
        {"Button_sweep_start", "QPushButton", "GroupBox_sweep_freq", {224, 32, 75, 25}, "Start"},
        {"Button_sweep_stop", "QPushButton", "GroupBox_sweep_freq", {224, 72, 75, 25}, "Stop"},
        {"GroupBox_sweep_time_power", "QGroupBox", "Sweep", {16, 8, 337, 81}, ""},
        {"Label_sweep_power",
         "QLabel",
         "GroupBox_sweep_time_power",
         {169, 16, 64, 13},
         "Output power"},
        {"Label_sweep_power_unit", "QLabel", "GroupBox_sweep_time_power", {264, 36, 21, 13}, "dBm"},
        {"Label_sweep_time", "QLabel", "GroupBox_sweep_time_power", {16, 16, 55, 13}, "Sweep time"},
        {"Label_sweep_time_unit", "QLabel", "GroupBox_sweep_time_power", {112, 36, 13, 13}, "ms"},
        {"Edit_sweep_time", "QLineEdit", "GroupBox_sweep_time_power", {16, 32, 89, 21}, "1000"},
        {"Edit_sweep_power", "QLineEdit", "GroupBox_sweep_time_power", {168, 32, 89, 21}, "10"},

        {"Button_presets_set", "QPushButton", "Special", {264, 168, 75, 25}, "Set"},
        {"GroupBox_presets", "QGroupBox", "Special", {16, 8, 337, 137}, "Preset number"},

        {"Button_corr_set", "QPushButton", "Corr", {264, 360, 75, 25}, "Set"},
        {"GroupBox_corr", "QGroupBox", "Corr", {16, 8, 337, 329}, "Output power correction"},
        {"CheckBox_corr",
         "QCheckBox",
         "Corr",
         {40, 360, 153, 17},
         "Output power correction",
         {},
         NotApplicable,
         1},

        {"GroupBox_PLL", "QGroupBox", "PLL", {16, 8, 337, 249}, "PLL settings"},
        {"Label_mult",
         "QLabel",
         "GroupBox_PLL",
         {16, 24, 282, 13},
         "Multiplier factor (default = 5 x), for external clock source only"},
        {"Label_pump_curr",
         "QLabel",
         "GroupBox_PLL",
         {16, 72, 186, 13},
         "Charge pump current (default = 150 uA)"},
        {"ComboBox_mult",
         "QComboBox",
         "GroupBox_PLL",
         {16, 40, 145, 21},
         "5 x",
         multiplierItems(),
         2},
        {"ComboBox_pump_curr",
         "QComboBox",
         "GroupBox_PLL",
         {16, 88, 145, 21},
         "150 uA",
         {"75 uA", "100 uA", "125 uA", "150 uA"},
         3},
        {"RadioGroup_PLL",
         "QGroupBox",
         "GroupBox_PLL",
         {16, 120, 185, 105},
         "Fs",
         {"400 MHz", "320 MHz"},
         0},
        {"Button_PLL_set", "QPushButton", "PLL", {264, 280, 75, 25}, "Set"},
    };

    // Preset row n: edit boxes at top 24 n, labels 4 pixels lower.
    for (int n = 1; n <= 4; ++n) {
        // Row 1 starts at 24 and row 4 at 96. The edit boxes are 21 high, which leaves 3 pixels
        // between rows.
        const int top = 24 * n;
        // Both name stems get suffixes below: for n = 2 the row consists of Label_presets_2,
        // Edit_presets_2_freq, Label_presets_2_freq_unit, Edit_presets_2_power and
        // Label_presets_2_power_unit.
        const QString row = QString("Label_presets_%1").arg(n);
        const QString edit = QString("Edit_presets_%1").arg(n);
        rows.push_back(
            {row, "QLabel", "GroupBox_presets", {32, top + 4, 8, 13}, QString::number(n)});
        // The presets start at 10, 20, 30 and 40 MHz, all with a power of 10 dBm.
        rows.push_back({edit + "_freq",
                        "QLineEdit",
                        "GroupBox_presets",
                        {72, top, 121, 21},
                        QString::number(10 * n)});
        rows.push_back(
            {row + "_freq_unit", "QLabel", "GroupBox_presets", {200, top + 4, 22, 13}, "MHz"});
        rows.push_back(
            {edit + "_power", "QLineEdit", "GroupBox_presets", {232, top, 65, 21}, "10"});
        rows.push_back(
            {row + "_power_unit", "QLabel", "GroupBox_presets", {304, top + 4, 21, 13}, "dBm"});
    }

    // Correction row k stands for 10 k MHz: edit box at top 24 k, labels 4 pixels lower.
    const QStringList correction = {"8000", "6800", "6800", "7100", "7500", "7900",
                                    "8100", "8500", "9000", "9200", "9400", "10000"};
    for (int k = 1; k <= 12; ++k) {
        const int megahertz = 10 * k;
        // Padded with zeros to three digits, as in the object names: 10 becomes "010" and 120
        // stays "120". The caption below uses the plain number.
        const QString suffix = QString("%1").arg(megahertz, 3, 10, QChar('0'));
        const int top = 24 * k;
        // From 100 MHz on the caption has one more digit, hence the wider label. For k = 10 the
        // label is at top 244 and 43 wide.
        rows.push_back({"Label_corr_label_" + suffix,
                        "QLabel",
                        "GroupBox_corr",
                        {16, top + 4, megahertz < 100 ? 37 : 43, 13},
                        QString("%1 MHz").arg(megahertz)});
        // k counts from 1 and the list from 0, so 10 MHz takes "8000" and 120 MHz takes "10000".
        rows.push_back({"Edit_corr_" + suffix,
                        "QLineEdit",
                        "GroupBox_corr",
                        {72, top, 121, 21},
                        correction[k - 1]});
        rows.push_back(
            {"Label_corr_unit_" + suffix, "QLabel", "GroupBox_corr", {200, top + 4, 17, 13}, "uW"});
    }
    return rows;
}

// Checked in both directions: a label listed here must be bold, and a label that is not listed
// must not be.
const std::set<QString> BoldLabels = {"Label_ack",       "Label_man_warning", "Label_presets_1",
                                      "Label_presets_2", "Label_presets_3",   "Label_presets_4"};
// Works like BoldLabels, for pure red text. Label_man_warning is in both sets.
const std::set<QString> RedLabels = {"Label_device_power_check", "Label_man_warning"};

// The tab key's path through the controls, page after page.
const QStringList TabChain = {"Button_man_set",
                              "RadioButton_clk_src_internal",
                              "RadioButton_clk_src_external",
                              "RadioButton_control_software",
                              "RadioButton_control_front_panel",
                              "Edit_man_freq",
                              "Edit_man_power",
                              "ComboBox_man_unit",
                              "Edit_sweep_stop",
                              "Edit_sweep_step",
                              "Edit_sweep_start",
                              "Button_sweep_start",
                              "Button_sweep_stop",
                              "Edit_sweep_time",
                              "Edit_sweep_power",
                              "Button_presets_set",
                              "Edit_presets_4_power",
                              "Edit_presets_4_freq",
                              "Edit_presets_3_power",
                              "Edit_presets_3_freq",
                              "Edit_presets_2_power",
                              "Edit_presets_2_freq",
                              "Edit_presets_1_power",
                              "Edit_presets_1_freq",
                              "Button_corr_set",
                              "Edit_corr_010",
                              "Edit_corr_120",
                              "Edit_corr_110",
                              "Edit_corr_100",
                              "Edit_corr_090",
                              "Edit_corr_080",
                              "Edit_corr_070",
                              "Edit_corr_060",
                              "Edit_corr_050",
                              "Edit_corr_040",
                              "Edit_corr_030",
                              "Edit_corr_020",
                              "CheckBox_corr",
                              "ComboBox_mult",
                              "ComboBox_pump_curr",
                              "RadioButton_PLL_400",
                              "RadioButton_PLL_320",
                              "Button_PLL_set"};

// Returns the one text that belongs to the kind of control, whichever property holds it. A widget
// of another kind, such as the page control, gives an empty string, which is what its row expects.
QString textOf(QWidget *widget) {
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    // The common base class covers push buttons, check boxes and radio buttons at once.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *group = qobject_cast<QGroupBox *>(widget))
        return group->title();
    // An editable box returns what stands in its edit line, and the others return the selected
    // item.
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    return {};
}

// Treats a combo box and a group of radio buttons alike, as a list of choices in order. Other
// controls give an empty list, the default in Row.
QStringList itemsOf(QWidget *widget) {
    QStringList items;
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        // Only direct children count. GroupBox_PLL contains RadioGroup_PLL, and a recursive search
        // would report "400 MHz" and "320 MHz" as items of the outer box too.
        for (auto *item : group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
            items << item->text();
    }
    return items;
}

// The counterpart of itemsOf: the index returned refers to the list that function builds.
int selectedOf(QWidget *widget) {
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentIndex();
    auto *group = qobject_cast<QGroupBox *>(widget);
    // Many group boxes are mere frames without radio buttons. They must come out as NotApplicable,
    // so the form's itemIndex() is asked only when there is something to select.
    if (group && !group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly).isEmpty())
        return TForm1::itemIndex(group);
    return NotApplicable;
}

// The room a control's own text has: its width less the frame, padding or indicator the
// style draws beside it.
int textRoom(QWidget *widget) {
    // The editable unit box, 57 wide, is left with 33 pixels for "MHz". The allowance is the
    // largest here because the arrow button takes its share.
    if (qobject_cast<QComboBox *>(widget))
        return widget->width() - 24;
    if (qobject_cast<QGroupBox *>(widget))
        return widget->width() - 16;
    // A button 75 wide, for example, has 67 pixels for its caption.
    if (qobject_cast<QPushButton *>(widget) || qobject_cast<QLineEdit *>(widget))
        return widget->width() - 8;
    return widget->width();
}

// Each test starts from a newly created form on an empty bus. That keeps the initial contents free
// from anything a generator would report, and lets a test show or change the form without
// affecting the next one.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        harness = std::make_unique<dds::test::WindowFixture>(dds::test::EmptyBus);
        // Must follow the fixture, which owns the form; the tests then reach it through
        // harness->form.
        harness->createForm();
    }
    void cleanup() { harness.reset(); }

    // Goes through the table and checks each widget against its row. The first mismatch ends the
    // test, so later rows remain unchecked until it is put right.
    void controls() {
        TForm1 &form = *harness->form;
        for (const Row &row : expectedRows()) {
            // Kept in a variable because QVERIFY2 wants a C string, and the control's name is the
            // only clue to which row failed.
            const QByteArray what = row.name.toUtf8();
            auto *widget = form.findChild<QWidget *>(row.name);
            QVERIFY2(widget, what);
            // The exact class is compared, so a subclass with its own Q_OBJECT would not pass for
            // its base.
            QCOMPARE(widget->metaObject()->className(), row.className);
            QVERIFY2(widget->parentWidget(), what);
            QCOMPARE(widget->parentWidget()->objectName(), row.parent);
            QCOMPARE(widget->pos(), row.geometry.topLeft());
            if (qobject_cast<QLabel *>(widget)) {
                // Labels size themselves to their text: it must fit.
                QVERIFY2(widget->sizeHint().width() <= widget->width(), what);
                // The table gives most labels a height of 13, so a font with taller lines fails
                // here even when the width is sufficient.
                QVERIFY2(widget->sizeHint().height() <= widget->height(), what);
                QCOMPARE(qobject_cast<QLabel *>(widget)->font().bold(),
                         BoldLabels.contains(row.name));
                // Reads the Active colour group explicitly, so the result does not depend on
                // whether the window has the focus at that moment.
                QCOMPARE(widget->palette().color(QPalette::Active, QPalette::WindowText) ==
                             QColor(Qt::red),
                         RedLabels.contains(row.name));
            } else {
                QCOMPARE(widget->size(), row.geometry.size());
                // Measures with the widget's own font. For a combo box this covers just the
                // current text; controlKinds() goes through the other items of the two PLL boxes.
                QVERIFY2(widget->fontMetrics().horizontalAdvance(textOf(widget)) <=
                             textRoom(widget),
                         what);
            }
            // Nothing sticks out of its frame (pages get their size once shown: see pages()),
            // but the page control, one pixel wider than the window, as laid out.
            if (widget != dds::test::widget<QTabWidget>(form, "PageControl1") &&
                dds::test::widget<QTabWidget>(form, "PageControl1")
                        ->indexOf(widget->parentWidget()) < 0)
                QVERIFY2(widget->parentWidget()->rect().contains(widget->geometry()), what);
            QCOMPARE(textOf(widget), row.text);
            // An empty list is compared as well, so a group box that unexpectedly gains radio
            // buttons is caught.
            QCOMPARE(itemsOf(widget), row.items);
            QCOMPARE(selectedOf(widget), row.selected);
            if (row.checked != NotApplicable)
                QCOMPARE(qobject_cast<QAbstractButton *>(widget)->isChecked(), row.checked == 1);
            QVERIFY2(widget->isEnabled(), what);
            // isVisible() would not do here: it is false for controls on pages behind the current
            // one. isHidden() asks about the control itself, not about its ancestors.
            QVERIFY2(!widget->isHidden(), what);
        }
    }

    void controlKinds() {
        TForm1 &form = *harness->form;
        // The unit can be typed as well as picked, whereas the two PLL boxes accept nothing but
        // their listed items.
        QVERIFY(widget<QComboBox>(form, "ComboBox_man_unit")->isEditable());
        QVERIFY(!widget<QComboBox>(form, "ComboBox_mult")->isEditable());
        QVERIFY(!widget<QComboBox>(form, "ComboBox_pump_curr")->isEditable());
        for (QComboBox *combo : {widget<QComboBox>(form, "ComboBox_mult"),
                                 widget<QComboBox>(form, "ComboBox_pump_curr")}) {
            // A longer item may be chosen later, so every entry has to fit and not just the one
            // selected at the start.
            for (int i = 0; i < combo->count(); ++i) {
                QVERIFY2(combo->fontMetrics().horizontalAdvance(combo->itemText(i)) <=
                             textRoom(combo),
                         qPrintable(combo->itemText(i)));
            }
        }
        // Radio group items stand one above the other inside their group, each fitting.
        for (QGroupBox *group : {widget<QGroupBox>(form, "RadioGroup_clk_src"),
                                 widget<QGroupBox>(form, "RadioGroup_control"),
                                 widget<QGroupBox>(form, "RadioGroup_PLL")}) {
            const auto items = group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
            QCOMPARE(items.size(), 2);
            QCOMPARE(items[0]->x(), items[1]->x());
            // bottom() is the last pixel row inside the rectangle, so the strict comparison means
            // that the two buttons do not overlap.
            QVERIFY(items[0]->geometry().bottom() < items[1]->y());
            for (QRadioButton *item : items) {
                QVERIFY(group->rect().contains(item->geometry()));
                // The size hint includes the round indicator, so this asks for room for the button
                // as a whole and not only for its text.
                QVERIFY(item->sizeHint().width() <= item->width());
            }
        }
    }

    void fonts() {
        TForm1 &form = *harness->form;
        // QFont returns the family that was asked for, even if it is not installed. What is really
        // used on the screen comes from QFontInfo below.
        QCOMPARE(form.font().family(), QString("MS Sans Serif"));
        // Also shows that the size was set in pixels: for a font sized in points pixelSize()
        // returns -1, and the text would grow with the screen's resolution.
        QCOMPARE(form.font().pixelSize(), 11);
        // This label is bold and so has a font of its own, which must not lose the form's size.
        QCOMPARE(widget<QLabel>(form, "Label_man_warning")->font().pixelSize(), 11);
        QCOMPARE(QFontInfo(form.font()).pixelSize(), 11);
        // Whatever stands in for the layout font is a sans serif that is really installed.
        QVERIFY(QFontInfo(form.font()).family() != QString("MS Sans Serif") ||
                QFontInfo(form.font()).exactMatch());
    }

    void pages() {
        TForm1 &form = *harness->form;
        // Names and captions are paired by position: the page object "Corr", at index 4, has the
        // tab text "Power correction".
        const QStringList names = {"Info", "Settings", "Sweep", "Special", "Corr", "PLL"};
        const QStringList captions = {"Status",  "Manual settings",  "Sweep",
                                      "Presets", "Power correction", "PLL settings"};
        QCOMPARE(widget<QTabWidget>(form, "PageControl1")->count(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(widget<QTabWidget>(form, "PageControl1")->widget(i)->objectName(), names[i]);
            QCOMPARE(widget<QTabWidget>(form, "PageControl1")->tabText(i), captions[i]);
        }
        QCOMPARE(widget<QTabWidget>(form, "PageControl1")->currentIndex(), 0);
        QCOMPARE(widget<QTabWidget>(form, "PageControl1")->currentWidget(),
                 widget<QWidget>(form, "Info"));
        // Asks whether the page control would be visible if the form were, so it holds without the
        // form being on the screen.
        QVERIFY(widget<QTabWidget>(form, "PageControl1")->isVisibleTo(&form));

        // All six tabs in one row, none cut short.
        form.show();
        // Tab rectangles and page sizes are settled only once the window is laid out and shown, so
        // the geometry checks have to come after this.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTabBar *tabs = widget<QTabWidget>(form, "PageControl1")->tabBar();
        int right = 0;
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = tabs->tabRect(i);
            // Strictly wider than the text, since a tab also needs some margin around it.
            QVERIFY(tab.width() > tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
            // A tab wrapped to a second row would have a different y.
            QCOMPARE(tab.y(), tabs->tabRect(0).y());
            right = std::max(right, tab.right());
        }
        // The right edge of the last tab must lie within the bar; the message gives the position
        // reached.
        QVERIFY2(right < tabs->width(), qPrintable(QString::number(right)));
        // QTabBar shows its scroll arrows when the tabs do not fit, so a visible one means that
        // the row has overflowed.
        for (QToolButton *scroll : tabs->findChildren<QToolButton *>())
            QVERIFY(!scroll->isVisible());
        // Every page's controls fit its client area (the lowest reaches 385).
        for (int i = 0; i < widget<QTabWidget>(form, "PageControl1")->count(); ++i) {
            QWidget *page = widget<QTabWidget>(form, "PageControl1")->widget(i);
            // Direct children are enough, because controls() has already checked that nested
            // controls stay inside their group boxes. It left out the page level, as the pages
            // have no proper size before they are shown.
            for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                QVERIFY2(page->rect().contains(child->geometry()), qPrintable(child->objectName()));
        }
    }

    void tabOrder() {
        TForm1 &form = *harness->form;
        // Limits the walk to the controls of interest. Qt's composite widgets bring parts of their
        // own into the chain, such as the line edit inside an editable combo box.
        const std::set<QString> known(TabChain.begin(), TabChain.end());
        QStringList chain;
        // The focus chain is a ring that leads back to the form, which ends the loop.
        for (QWidget *w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain()) {
            if (known.contains(w->objectName()))
                chain << w->objectName();
        }
        // Comparing the whole list finds a missing control as well as one in the wrong place.
        QCOMPARE(chain, TabChain);
        // The page control comes first: the window's only other children are labels.
        QWidget *first = form.nextInFocusChain();
        // Labels are in the chain too but do not accept the tab key, so they are passed over until
        // the first widget that does.
        while (!(first->focusPolicy() & Qt::TabFocus))
            first = first->nextInFocusChain();
        QCOMPARE(first, widget<QTabWidget>(form, "PageControl1"));
    }

    void window() {
        TForm1 &form = *harness->form;
        QCOMPARE(form.objectName(), QString("Form1"));
        QCOMPARE(form.windowTitle(), QString("Direct Digital Synthesizer"));
        QCOMPARE(form.size(), QSize(384, 478));
        // Minimum and maximum equal the size, so the user cannot resize the window. The fixed
        // positions of the controls depend on that, as nothing would move them.
        QCOMPARE(form.minimumSize(), QSize(384, 478));
        QCOMPARE(form.maximumSize(), QSize(384, 478));
        QCOMPARE(form.pos(), QPoint(273, 161));
        const Qt::WindowFlags flags = form.windowFlags();
        // A fixed-size window has no use for a maximize button, while minimizing and closing
        // remain possible.
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
    }

    void timers() {
        TForm1 &form = *harness->form;
        QCOMPARE(form.Timer_device_read().interval(), 500);
        // The read timer runs from the start, even without a device, whereas the sweep timer waits
        // for a sweep to be started.
        QVERIFY(form.Timer_device_read().isActive());
        QVERIFY(!form.Timer_sweep().isActive());
        // The bus is empty, so the form holds no device yet.
        QCOMPARE(form.HidDevice(), nullptr);
    }

    // Pictures of every page, and of the Status page showing a generator without power, for
    // a look by eye: set DDS_SCREENSHOT_DIR to get them.
    void screenshots() {
        const QString directory = qEnvironmentVariable("DDS_SCREENSHOT_DIR");
        if (directory.isEmpty())
            QSKIP("DDS_SCREENSHOT_DIR not set");
        QVERIFY(QDir().mkpath(directory));
        TForm1 &form = *harness->form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto save = [&](const QString &name) {
            // Passes on whether the file was written, so that QVERIFY at each call reports a
            // failed save.
            return form.grab().save(QDir(directory).filePath(name + ".png"));
        };
        for (int i = 0; i < widget<QTabWidget>(form, "PageControl1")->count(); ++i) {
            widget<QTabWidget>(form, "PageControl1")->setCurrentIndex(i);
            // The files are numbered by page, from "0-Info" to "5-PLL", and the extra picture at
            // the end continues with 6.
            QVERIFY(save(QString("%1-%2").arg(i).arg(
                widget<QTabWidget>(form, "PageControl1")->widget(i)->objectName())));
        }
        harness->bus->plugGenerator()->setPowerSupply(false);
        // The loop above ends on the last page, so the Status page has to be brought back before
        // it is grabbed.
        widget<QTabWidget>(form, "PageControl1")->setCurrentIndex(0);
        QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>(form, "Label_device_power_check")->text(),
                                  QString("Attach power source"), 5000);
        QVERIFY(save("6-Info-connected"));
    }

private:
    // Owns the form and the simulated bus. It is replaced before every test, so no test should
    // keep a pointer into it.
    std::unique_ptr<dds::test::WindowFixture> harness;
};

} // namespace

QTEST_MAIN(WindowLayoutTest)
#include "tst_window_layout.moc"
