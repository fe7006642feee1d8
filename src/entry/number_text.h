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

// A decimal number in a file (a setup, a CSV table): the pages' own character check with '.'
// as the separator whatever the locale, so a file can hold any number a page takes and
// means the same wherever it is read. Optional '-', then digits with at most one '.'; a
// lone '.' is a number, 0, as the page reads it ("-.5" is -0.5). No '+', exponent, space,
// "inf" or "nan".
bool isFileNumber(std::string_view text);

// A file's number read as StrToFloat reads the page's (the same value for the same digits);
// nothing for a text isFileNumber refuses.
std::optional<long double> readFileNumber(std::string_view text);

// Whether a text passes the character check of ValidateNumber with the current separator:
// optional '-', then digits with at most one separator.
bool isNumberText(std::string_view text);

// A value read in extended precision as a double. Beyond the double range it is infinite,
// which every range check refuses; a plain conversion of it would be undefined.
double toDouble(long double value);

// A whole number (optional '-', then digits, fitting 32 bits); nothing for any other text.
std::optional<std::int32_t> readWholeNumber(std::string_view text);

// A whole number as readWholeNumber reads it. Throws
// ConversionError("'<text>' is not a valid integer value") for any other text.
std::int32_t StrToInt(std::string_view text);

// "%.f" of a value, with the current locale (fallbacks carry no separator).
std::string formatFallback(double value);

} // namespace dds::entry
