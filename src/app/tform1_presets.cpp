// SPDX-License-Identifier: MIT
#include "app/field_text.h"
#include "app/tform1.h"
#include "control/presets_page.h"

#include <array>
#include <utility>

using namespace dds;

void TForm1::Button_presets_setClick() {

    const std::array<std::pair<QLineEdit *, QLineEdit *>, protocol::PresetCount> fields = {{
        {Edit_presets_1_freq, Edit_presets_1_power},
        {Edit_presets_2_freq, Edit_presets_2_power},
        {Edit_presets_3_freq, Edit_presets_3_power},
        {Edit_presets_4_freq, Edit_presets_4_power},
    }};
    control::PresetsInputs inputs;
    for (std::size_t i = 0; i < fields.size(); ++i)
        inputs.presets[i] = {fieldText(fields[i].first), fieldText(fields[i].second)};
    const auto result = control::presetsSet(inputs);

    for (std::size_t i = 0; i < fields.size(); ++i) {
        writeBack(fields[i].first, result.presets[i].frequency);
        writeBack(fields[i].second, result.presets[i].power);
    }
    submitPage(result);
}
