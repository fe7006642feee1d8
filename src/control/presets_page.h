// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"

#include <array>
#include <cstddef>
#include <string>

namespace dds::control {

// Frequency (MHz) and power (dBm) texts of one preset.
struct PresetTexts {
    std::string frequency;
    std::string power;

    bool operator==(const PresetTexts &) const = default;
};

// Presets 1 to 4; defaults are the window's initial texts.
struct PresetsInputs {
    std::array<PresetTexts, protocol::PresetCount> presets = {{
        {"10", "10"},
        {"20", "10"},
        {"30", "10"},
        {"40", "10"},
    }};

    bool operator==(const PresetsInputs &) const = default;
};

// The page's fields in its order, as Refusal::index names them: preset 1 frequency, preset 1
// power, preset 2 frequency, … (presets numbered 1 to 4).
constexpr std::size_t presetFrequencyIndex(int preset) {
    return 2 * static_cast<std::size_t>(preset - 1);
}
constexpr std::size_t presetPowerIndex(int preset) {
    return presetFrequencyIndex(preset) + 1;
}

struct PresetFields {
    FieldResult frequency;
    FieldResult power;
};

struct PresetsResult : PageResult {
    std::array<PresetFields, protocol::PresetCount> presets;
};

// Set of the Presets page. Returns the eight validated fields (every frequency falls back
// to 10, every power to 10) and one store-preset report per preset, codes 33 to 36 in
// preset order. The frequency goes from the value read in extended precision straight to
// millihertz, with no double in between.
PresetsResult presetsSet(const PresetsInputs &inputs);

} // namespace dds::control
