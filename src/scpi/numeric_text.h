// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/program_message.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dds::scpi {

// The value times 10^shift as a plain decimal text, exactly: no exponent, no leading or
// trailing zeros, `separator` between whole and fraction ("12.5" for 12500000 Hz shifted
// by -6 into MHz). This is the text a user would type into the field, so the page reads
// it with the same arithmetic as the window's.
std::string decimalText(const NumericValue &value, int shift, char separator);

// The value rounded to the nearest integer, halves away from zero; nothing when its
// magnitude exceeds `limit`.
std::optional<std::int64_t> roundedInteger(const NumericValue &value,
                                           std::int64_t limit = 1'000'000'000);

} // namespace dds::scpi
