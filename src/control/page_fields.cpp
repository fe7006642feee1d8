// SPDX-License-Identifier: MIT
#include "control/page_fields.h"

#include "entry/field_ranges.h"

#include <string>

namespace dds::control::page_fields {

namespace {
// FieldSpec::unit is only a view, so the unit names need static storage to outlive the specs that
// point at them.
constexpr std::string_view Megahertz = entry::unitInfo(entry::FrequencyUnit::MHz).name;
constexpr std::string_view Dbm = "dBm";
constexpr std::string_view Milliseconds = "ms";
constexpr std::string_view Microwatts = "uW";
constexpr int MegahertzPerCorrectionField = 10;

std::string presetName(int preset, std::string_view field) {
    return "preset " + std::to_string(preset) + " " + std::string(field);
}
} // namespace

// Range and unit name come from the same unit, so a refusal words its limits in the unit the text
// was typed in.
FieldSpec manualFrequency(entry::FrequencyUnit unit) {
    return {"frequency", entry::manualFrequencyRange(unit), entry::unitInfo(unit).name};
}

// Manual, sweep and preset powers share ranges::power, so changing it moves the limits of all
// three.
FieldSpec manualPower() {
    return {"power", entry::ranges::power, Dbm};
}

// The trailing true marks a whole-number field: an in-range text with a fraction is then refused
// too.
FieldSpec sweepTime() {
    return {"time", entry::ranges::sweepTime, Milliseconds, true};
}

FieldSpec sweepPower() {
    return {"power", entry::ranges::power, Dbm};
}

FieldSpec sweepStart() {
    return {"start", entry::ranges::sweepStart, Megahertz};
}

FieldSpec sweepStep() {
    return {"step", entry::ranges::sweepStep, Megahertz};
}

FieldSpec sweepStop() {
    return {"stop", entry::ranges::sweepStop, Megahertz};
}

FieldSpec presetFrequency(int preset) {
    return {presetName(preset, "frequency"), entry::ranges::presetFreq, Megahertz};
}

FieldSpec presetPower(int preset) {
    return {presetName(preset, "power"), entry::ranges::power, Dbm};
}

FieldSpec correctionValue(int field) {
    // Field 4 gives (4 + 1) × 10 = 50, hence "correction at 50 MHz".
    const int megahertz = (field + 1) * MegahertzPerCorrectionField;
    return {"correction at " + std::to_string(megahertz) + " MHz", entry::ranges::correction,
            Microwatts, true};
}

} // namespace dds::control::page_fields
