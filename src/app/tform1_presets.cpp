// SPDX-License-Identifier: MIT
#include "app/field_text.h"
#include "app/tform1.h"
#include "control/presets_page.h"

using namespace dds;

// Pairs each preset's frequency field with its power field, in preset order. Reading, showing and
// the Set handler all walk this one table, so index i means the same preset in the fields, the
// inputs and the result: index 2 is preset 3.
std::array<std::pair<QLineEdit *, QLineEdit *>, protocol::PresetCount> TForm1::presetFields() {
    return {{
        {Edit_presets_1_freq, Edit_presets_1_power},
        {Edit_presets_2_freq, Edit_presets_2_power},
        {Edit_presets_3_freq, Edit_presets_3_power},
        {Edit_presets_4_freq, Edit_presets_4_power},
    }};
}

control::PresetsInputs TForm1::presetsInputs() {
    control::PresetsInputs inputs;
    const auto fields = presetFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        inputs.presets[i] = {fieldText(fields[i].first), fieldText(fields[i].second)};
    return inputs;
}

void TForm1::showPresets(const control::PresetsInputs &inputs) {
    const auto fields = presetFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        showText(fields[i].first, inputs.presets[i].frequency);
        showText(fields[i].second, inputs.presets[i].power);
    }
}

// The fields are written back before submitPage is called, so they already hold the result's texts
// even if submitting throws.
void TForm1::Button_presets_setClick() {
    const auto fields = presetFields();
    const auto result = control::presetsSet(presetsInputs());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        writeBack(fields[i].first, result.presets[i].frequency);
        writeBack(fields[i].second, result.presets[i].power);
    }
    submitPage(result);
}
