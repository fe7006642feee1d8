// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace dds::measure {

// A decimal number as instruments send it: SCPI NR1 ("-12"), NR2 ("-12.345", ".5") or NR3
// ("-1.2345E+01"), blanks around it allowed; anything else (units, several values, text) is
// refused with the answer quoted.
Result<double> parseLevel(std::string_view answer);

// SCPI's "not a number" and infinities (9.91E37, ±9.9E37) and anything of that size: an
// instrument's way of saying it has no reading (overload, no sensor), not a level.
bool isSentinelLevel(double value);

// An answer for an error line: control characters shown as \xNN, cut after a few dozen
// characters with "..." so one line stays one line.
std::string quoteAnswer(std::string_view answer);

// One entry of SCPI's error queue, `-222,"Data out of range"`: nothing for `+0,"No error"`
// (or any code 0), the entry as the instrument worded it otherwise; refused when the answer
// is not of that form.
Result<std::optional<std::string>> parseErrorEntry(std::string_view answer);

} // namespace dds::measure
