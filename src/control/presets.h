#pragma once

#include "protocol/report.h"

#include <cstdint>
#include <string_view>

namespace dds::control {

// One store-preset command.
struct PresetCommand {
    std::uint8_t code;
    std::int64_t frequency; // mHz
    std::int32_t power;     // µW
};

// Preset n (1..4) from its validated field texts. The frequency goes from the value read
// in extended precision straight to millihertz, with no double in between.
PresetCommand presetCommand(int number, std::string_view freqText, std::string_view powerText);

} // namespace dds::control
