/*
 * Builds one store-preset command from a preset number and its two texts, reading the frequency
 * before the power.
 */
#include "control/presets.h"

#include "control/output_power.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"

namespace dds::control {

PresetCommand presetCommand(int number, std::string_view freqText, std::string_view powerText) {
    // Numbering starts at 1, so preset 1 has the code one above CMD_PRESET.
    const auto code = static_cast<std::uint8_t>(protocol::CMD_PRESET + number);
    const auto frequency =
        entry::toMillihertz(entry::StrToFloat(freqText), entry::FrequencyUnit::MHz);
    return {code, frequency, powerMicrowatts(powerText)};
}

} // namespace dds::control
