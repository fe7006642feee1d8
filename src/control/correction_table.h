#pragma once

#include "protocol/report.h"

#include <array>
#include <cstdint>
#include <string>

namespace dds::control {

// One correction value per 10 MHz, 10 to 120 MHz.
inline constexpr int CorrectionFieldCount = 12;
using CorrectionTexts = std::array<std::string, CorrectionFieldCount>;
using CorrectionValues = std::array<std::int32_t, protocol::CorrectionPointCount>;

// Field (0 for 10 MHz … 11 for 120 MHz) that point k (0..12) takes its value from: points
// 0 and 1 both carry the 10 MHz value, point k the value for k × 10 MHz.
constexpr int correctionFieldOf(int point) {
    return point == 0 ? 0 : point - 1;
}

// A correction point carries its value in the power field; the frequency field is unused.
inline constexpr std::int64_t CorrectionFrequency = 0;

// Command code of point k.
constexpr std::uint8_t correctionCode(int point) {
    return static_cast<std::uint8_t>(protocol::CMD_CORRECTION + point);
}

// All thirteen points read as whole numbers from the validated texts. Reads every point
// before returning, so a text that is not a whole number (ConversionError) leaves the
// generator's table untouched instead of half rewritten.
CorrectionValues correctionValues(const CorrectionTexts &texts);

// Correction state on the wire: 1 on, 0 off.
constexpr std::uint8_t correctionState(bool ticked) {
    return ticked ? 1 : 0;
}

} // namespace dds::control
