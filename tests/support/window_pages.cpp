// SPDX-License-Identifier: MIT
#include "support/window_pages.h"

#include "support/window_controls.h"
#include "support/wire_text.h"

#include <QGroupBox>
#include <QRadioButton>

using dds::test::widget;

namespace dds::test {

namespace {

// Puts the inputs of a test case into a form's widgets, with one function to a page. Each function
// asks for its widgets by type and name and writes one input to each: texts as strings with no
// parsing here, list choices as item indexes. Radio groups go through a shared helper that turns
// an item index into a button. The last function works the other way, turning reports into Qt
// strings a test can compare.
void selectItem(QGroupBox *group, int index) {
    // The item index is the button's place among the group's direct children, so the order of the
    // buttons under the group matters; buttons nested deeper are not counted.
    const auto items = group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    // Unlike a combo box, where -1 clears the selection, a group has no index for "nothing
    // selected": -1 ends the program here, as does an index past the last button.
    if (index < 0 || index >= items.size())
        qFatal("no item %d in %s", index, qPrintable(group->objectName()));
    items[index]->setChecked(true);
}

} // namespace

void fillManualPage(TForm1 &form, const control_cases::ManualCase &c) {
    widget<QLineEdit>(form, "Edit_man_freq")->setText(QString::fromStdString(c.inputs.frequency));
    // The index goes to the combo box as it is, so a case can use -1 to leave no unit selected.
    widget<QComboBox>(form, "ComboBox_man_unit")->setCurrentIndex(c.inputs.unitItem);
    widget<QLineEdit>(form, "Edit_man_power")->setText(QString::fromStdString(c.inputs.power));
    selectItem(widget<QGroupBox>(form, "RadioGroup_clk_src"), c.inputs.clockSourceItem);
    selectItem(widget<QGroupBox>(form, "RadioGroup_control"), c.inputs.controlItem);
}

void fillPresetsPage(TForm1 &form, const control_cases::PresetsCase &c) {
    QLineEdit *const fields[][2] = {
        {widget<QLineEdit>(form, "Edit_presets_1_freq"),
         widget<QLineEdit>(form, "Edit_presets_1_power")},
        {widget<QLineEdit>(form, "Edit_presets_2_freq"),
         widget<QLineEdit>(form, "Edit_presets_2_power")},
        {widget<QLineEdit>(form, "Edit_presets_3_freq"),
         widget<QLineEdit>(form, "Edit_presets_3_power")},
        {widget<QLineEdit>(form, "Edit_presets_4_freq"),
         widget<QLineEdit>(form, "Edit_presets_4_power")},
    };
    // Row n takes preset n, frequency first and power second, so the inputs must hold at least as
    // many presets as the table has rows.
    for (std::size_t n = 0; n < std::size(fields); ++n) {
        fields[n][0]->setText(QString::fromStdString(c.inputs.presets[n].frequency));
        fields[n][1]->setText(QString::fromStdString(c.inputs.presets[n].power));
    }
}

void fillCorrectionPage(TForm1 &form, const control_cases::CorrectionCase &c) {
    QLineEdit *const fields[] = {
        widget<QLineEdit>(form, "Edit_corr_010"), widget<QLineEdit>(form, "Edit_corr_020"),
        widget<QLineEdit>(form, "Edit_corr_030"), widget<QLineEdit>(form, "Edit_corr_040"),
        widget<QLineEdit>(form, "Edit_corr_050"), widget<QLineEdit>(form, "Edit_corr_060"),
        widget<QLineEdit>(form, "Edit_corr_070"), widget<QLineEdit>(form, "Edit_corr_080"),
        widget<QLineEdit>(form, "Edit_corr_090"), widget<QLineEdit>(form, "Edit_corr_100"),
        widget<QLineEdit>(form, "Edit_corr_110"), widget<QLineEdit>(form, "Edit_corr_120"),
    };
    // The table's order ties values to fields: values[0] goes to Edit_corr_010 and values[11] to
    // Edit_corr_120.
    for (std::size_t i = 0; i < std::size(fields); ++i)
        fields[i]->setText(QString::fromStdString(c.inputs.values[i]));
    widget<QCheckBox>(form, "CheckBox_corr")->setChecked(c.inputs.correctionOn);
}

void fillPllPage(TForm1 &form, const control_cases::PllCase &c) {
    widget<QComboBox>(form, "ComboBox_mult")->setCurrentIndex(c.inputs.multiplierItem);
    widget<QComboBox>(form, "ComboBox_pump_curr")->setCurrentIndex(c.inputs.pumpItem);
    selectItem(widget<QGroupBox>(form, "RadioGroup_PLL"), c.inputs.sampleClockItem);
}

void fillSweepPage(TForm1 &form, const control::SweepInputs &inputs) {
    widget<QLineEdit>(form, "Edit_sweep_time")->setText(QString::fromStdString(inputs.time));
    widget<QLineEdit>(form, "Edit_sweep_power")->setText(QString::fromStdString(inputs.power));
    widget<QLineEdit>(form, "Edit_sweep_start")->setText(QString::fromStdString(inputs.start));
    widget<QLineEdit>(form, "Edit_sweep_step")->setText(QString::fromStdString(inputs.step));
    widget<QLineEdit>(form, "Edit_sweep_stop")->setText(QString::fromStdString(inputs.stop));
}

QStringList reportLines(const control_cases::Reports &reports) {
    QStringList lines;
    for (const std::string &line : hexLines(reports))
        lines << QString::fromStdString(line);
    return lines;
}

} // namespace dds::test
