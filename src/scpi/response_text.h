// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dds::scpi {

// Responses use '.' whatever the locale, as the standard asks.

// A boolean as the standard answers it.
inline std::string flagText(bool on) {
    return on ? "1" : "0";
}

// A reported frequency in Hz, to the millihertz: "12500000.000".
std::string hertzText(std::uint64_t millihertz);

// A reported power in dBm with two decimals, as the Status page shows it: "5.00"; the
// standard's negative infinity, "-9.9E37", for 0 µW.
std::string dbmText(std::uint16_t microwatts);

// A page field's text in another unit: the text shifted by a power of ten, with '.'
// ("12,5" MHz shifted by 6 gives "12500000"). The text as given if it is not a number.
std::string shiftedText(std::string_view fieldText, int shift, char separator);

} // namespace dds::scpi
