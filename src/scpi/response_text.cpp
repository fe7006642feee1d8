// SPDX-License-Identifier: MIT
#include "scpi/response_text.h"

#include "entry/power_units.h"
#include "scpi/numeric_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace dds::scpi {

namespace {

constexpr std::string_view NegativeInfinity = "-9.9E37";

std::string fixed(double value, int decimals) {
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, decimals);
    // Covers a value too long for the buffer; the caller still gets a number to send.
    if (ec != std::errc{})
        return "0";
    return std::string(buffer.data(), end);
}

} // namespace

std::string hertzText(std::uint64_t millihertz) {
    std::string fraction = std::to_string(millihertz % 1000);
    // Pads to three digits, as 12500000005 mHz leaves a remainder of 5 and must read
    // "12500000.005", not ".5". The remainder is below 1000, so the count cannot go negative.
    fraction.insert(0, 3 - fraction.size(), '0');
    return std::to_string(millihertz / 1000) + "." + fraction;
}

std::string dbmText(std::uint16_t microwatts) {
    const double dbm = static_cast<double>(entry::MicrowattsToDbm(microwatts));
    // Handled before formatting, since to_chars would write an infinity as a word instead of a
    // number.
    if (std::isinf(dbm))
        return std::string(NegativeInfinity);
    std::string text = fixed(dbm, 2);
    // A small negative value such as -0.004 rounds to "-0.00"; the sign is dropped.
    return text == "-0.00" ? "0.00" : text;
}

std::string shiftedText(std::string_view fieldText, int shift, char separator) {
    NumericValue value;
    std::string_view rest = fieldText;
    if (!rest.empty() && rest.front() == '-') {
        value.negative = true;
        rest.remove_prefix(1);
    }
    std::string digits;
    int fractionDigits = 0;
    bool seenSeparator = false;
    for (char c : rest) {
        if (c == separator && !seenSeparator) {
            seenSeparator = true;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            fractionDigits += seenSeparator ? 1 : 0;
        } else {
            // A second separator, a '+' or a space also ends here, and the text goes back
            // unconverted.
            return std::string(fieldText);
        }
    }
    const std::size_t first = digits.find_first_not_of('0');
    // Zero loses its sign and its decimals. Text without digits, such as an empty field, ends here
    // too.
    if (first == std::string::npos)
        return "0";
    const std::size_t last = digits.find_last_not_of('0');
    value.digits = digits.substr(first, last + 1 - first);
    // "12,5" gives "125" with exponent -1; trailing zeros dropped from the digits are added back
    // here.
    value.exponent = static_cast<int>(digits.size() - 1 - last) - fractionDigits;
    return decimalText(value, shift, '.');
}

} // namespace dds::scpi
