// SPDX-License-Identifier: MIT
#include "app/field_text.h"
#include "app/tform1.h"
#include "control/presets_page.h"

using namespace dds;

// Carries the presets page from its fields to control::presetsSet and back. Each preset is a pair,
// frequency first and power second, and presetFields() fixes which pair has which index, for
// reading and for writing back.
control::PresetsInputs TForm1::presetsInputs() {
    control::PresetsInputs inputs;
    const auto fields = presetFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        inputs.presets[i] = {fieldText(fields[i].first), fieldText(fields[i].second)};
    return inputs;
}

void TForm1::Button_presets_setClick() {
    const auto fields = presetFields();
    const auto result = control::presetsSet(presetsInputs());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        writeBack(fields[i].first, result.presets[i].frequency);
        writeBack(fields[i].second, result.presets[i].power);
    }
    submitPage(result);
}
