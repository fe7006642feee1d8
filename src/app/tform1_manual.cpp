// SPDX-License-Identifier: MIT
#include "app/field_text.h"
#include "app/tform1.h"
#include "control/manual_page.h"

#include <QComboBox>

using namespace dds;

control::ManualInputs TForm1::manualInputs() const {
    control::ManualInputs inputs;
    inputs.frequency = fieldText(Edit_man_freq);
    inputs.unitItem = ComboBox_man_unit->currentIndex();
    inputs.power = fieldText(Edit_man_power);
    inputs.clockSourceItem = itemIndex(RadioGroup_clk_src);
    inputs.controlItem = itemIndex(RadioGroup_control);
    return inputs;
}

void TForm1::showManual(const control::ManualInputs &inputs) {
    showText(Edit_man_freq, inputs.frequency);
    ComboBox_man_unit->setCurrentIndex(inputs.unitItem);
    showText(Edit_man_power, inputs.power);
    setItemIndex(RadioGroup_clk_src, inputs.clockSourceItem);
    setItemIndex(RadioGroup_control, inputs.controlItem);
}

void TForm1::Button_man_setClick() {
    const auto result = control::manualSet(manualInputs());
    writeBack(Edit_man_freq, result.frequency);
    writeBack(Edit_man_power, result.power);
    submitPage(result);
}

void TForm1::RadioGroup_controlClick() {
    GroupBox_man_set->setVisible(control::isSoftwareControl(itemIndex(RadioGroup_control)));
}

// The unit list takes typed text, but only an item's exact text selects that item; any
// other text leaves none selected, so the frequency is taken as Hz. QComboBox would keep
// the last item selected under a text that says something else.
void TForm1::followUnitText(const QString &text) {
    QComboBox *units = ComboBox_man_unit;
    const int item = units->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item == units->currentIndex())
        return;
    if (item >= 0) {
        units->setCurrentIndex(item);
        return;
    }
    // Clearing the selection clears the edit text too; the typed text and cursor stay.
    const QSignalBlocker quiet(units);
    const int cursor = units->lineEdit()->cursorPosition();
    units->setCurrentIndex(-1);
    units->setEditText(text);
    units->lineEdit()->setCursorPosition(cursor);
}
