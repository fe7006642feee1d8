// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dds::entry {

// Whole-number bounds of a field in its own unit, both included.
struct DigitRange {
    std::int64_t min;
    std::int64_t max;
};

// The digit a text cursor stands at: the one right of the cursor; at the end of the text or
// before a non-digit (the separator), the one left of it; nothing when neither is a digit.
std::optional<std::size_t> digitAtCursor(std::string_view text, std::size_t cursor);

struct SteppedText {
    std::string text;
    std::size_t cursor = 0; // at the same place as before, counted from the end
};

// The text's value plus `steps` times the place value of the digit at index `digit`, worked
// out on the decimal digits themselves (no binary rounding: 0.1 stepped ten times is 1.0),
// clamped to `range` and written with as many decimals as the text has, the integer part
// without leading zeros and with no minus sign on zero. The cursor keeps its distance from
// the end of the text, so a next step changes the same place even when a leading digit
// appears or vanishes. Nothing when the text is not a number by the pages' character check
// with this separator, or `digit` is not one of its digits.
std::optional<SteppedText> stepDigit(std::string_view text, std::size_t digit, std::int64_t steps,
                                     DigitRange range, char separator, std::size_t cursor);

} // namespace dds::entry
