// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dds::entry {

// Raised when a text cannot be read as the number asked for. The message is the one
// the user sees in the error box.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// First character of the C runtime locale's decimal-point string, fetched anew each call.
char currentDecimalSeparator();

// Character check, conversion and inclusive range test of one field. Returns the text
// unchanged when it is a well-formed number within [min, max], otherwise the fallback
// formatted with "%.f". Texts of any length are examined whole, in linear time.
std::string ValidateNumber(std::string_view text, double min, double max, double fallback);

// Decimal text (optional '-', digits, at most one separator, digits; an empty digit group
// counts as zero) to extended precision, with the current separator. Throws
// ConversionError("'<text>' is not a valid floating point value") otherwise.
long double StrToFloat(std::string_view text);

// The same reading with a separator of the caller's choosing: nothing for a text that does
// not pass the character check with it.
std::optional<long double> readDecimal(std::string_view text, char separator);

// Whether a text passes the character check of ValidateNumber with the current separator:
// optional '-', then digits with at most one separator.
bool isNumberText(std::string_view text);

// A whole number (optional '-', then digits, fitting 32 bits); nothing for any other text.
std::optional<std::int32_t> readWholeNumber(std::string_view text);

// A whole number as readWholeNumber reads it. Throws
// ConversionError("'<text>' is not a valid integer value") for any other text.
std::int32_t StrToInt(std::string_view text);

// "%.f" of a value, with the current locale (fallbacks carry no separator).
std::string formatFallback(double value);

} // namespace dds::entry
