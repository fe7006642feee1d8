// SPDX-License-Identifier: MIT
#include "scpi/numeric_text.h"

namespace dds::scpi {

// Converts a number held as digits and a power of ten, working on the digits without floating
// point, to exact text or to a bounded integer. In both, the digit count plus the exponent places
// the separator.
std::string decimalText(const NumericValue &value, int shift, char separator) {
    if (value.isZero())
        return "0";
    const std::string &digits = value.digits;
    const long exponent = static_cast<long>(value.exponent) + shift;
    std::string text = value.negative ? "-" : "";
    if (exponent >= 0) {
        text += digits;
        text.append(static_cast<std::size_t>(exponent), '0');
        return text;
    }
    // Digits before the separator: may be none, or fewer than zero (leading zeros after it).
    const long whole = static_cast<long>(digits.size()) + exponent;
    // Digits 125 with a final exponent of -1 have whole 2 and give 12.5; digit 5 with exponent -2
    // has whole -1 and gives 0.05.
    if (whole > 0) {
        text += digits.substr(0, static_cast<std::size_t>(whole));
        text += separator;
        text += digits.substr(static_cast<std::size_t>(whole));
    } else {
        text += '0';
        text += separator;
        text.append(static_cast<std::size_t>(-whole), '0');
        text += digits;
    }
    return text;
}

std::optional<std::int64_t> roundedInteger(const NumericValue &value, std::int64_t limit) {
    if (value.isZero())
        return 0;
    const std::string &digits = value.digits;
    const long size = static_cast<long>(digits.size());
    const long whole = size + value.exponent; // digits before the separator
    // An int64 has at most 19 digits. This also keeps the loop short when the exponent is huge.
    if (whole > 19)
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (long i = 0; i < whole; ++i) {
        const int digit = i < size ? digits[static_cast<std::size_t>(i)] - '0' : 0;
        // Tested before the multiplication, so magnitude cannot pass the limit.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // The first dropped digit decides; halves go away from zero.
    if (whole >= 0 && whole < size && digits[static_cast<std::size_t>(whole)] >= '5')
        ++magnitude;
    // Rounding up can step past the limit: 1000000000.5 is refused at the default one.
    if (magnitude > limit)
        return std::nullopt;
    return value.negative ? -magnitude : magnitude;
}

} // namespace dds::scpi
