// SPDX-License-Identifier: MIT
#include "entry/number_text.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>
#include <string>

namespace dds::entry {

namespace {

constexpr char FileSeparator = '.';

// Characters above 127 are negative or above '9' here, so they are never digits.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The character check: optional leading '-', then digits with at most one separator.
// Counters are size_t so texts of any length are examined whole.
bool hasNumberShape(std::string_view text, char separator) {
    if (text.empty()) {
        return false;
    }
    if (text.front() == '-') {
        if (text.size() == 1) {
            return false;
        }
        text.remove_prefix(1);
    }
    std::size_t separators = 0;
    for (const char c : text) {
        if (c == separator) {
            if (++separators > 1) {
                return false;
            }
        } else if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

// Significant digits handed to the conversion. The midpoints between neighbouring long
// doubles anywhere in the double range have at most about 815 significant digits, so with
// this many digits plus a sticky digit for the rest every such text rounds exactly as its
// full value would, and the range test against double bounds is exact.
constexpr std::size_t KeptDigits = 850;

// Beyond these decimal magnitudes a long double is infinite or zero; the conversion is
// skipped so that absurd exponents never reach it.
constexpr long long OverflowMagnitude = 5000;
constexpr long long UnderflowMagnitude = -5000;

// Converts a text that passed the character check. The significant digits are copied into
// a "digits e exponent" string with no separator at all and read with strtold_l in the
// "C" locale, so neither the user's locale nor the length of the text can change the
// result: the work is linear in the text and the rounding is the conversion's own.
long double parseCheckedNumber(std::string_view text, char separator) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    const std::size_t separatorPos = text.find(separator);
    std::string_view integerPart = text.substr(0, separatorPos);
    const std::string_view fractionPart =
        separatorPos == std::string_view::npos ? std::string_view{} : text.substr(separatorPos + 1);

    const std::size_t firstInteger = integerPart.find_first_not_of('0');
    integerPart = firstInteger == std::string_view::npos ? std::string_view{}
                                                         : integerPart.substr(firstInteger);
    std::string_view fractionDigits = fractionPart;
    if (integerPart.empty()) {
        const std::size_t firstFraction = fractionPart.find_first_not_of('0');
        if (firstFraction == std::string_view::npos) {
            return negative ? -0.0L : 0.0L;
        }
        fractionDigits = fractionPart.substr(firstFraction);
    }

    // value = 0.d1d2d3... * 10^magnitude
    const long long magnitude =
        integerPart.empty() ? -static_cast<long long>(fractionPart.size() - fractionDigits.size())
                            : static_cast<long long>(integerPart.size());
    if (magnitude > OverflowMagnitude) {
        return negative ? -HUGE_VALL : HUGE_VALL;
    }
    if (magnitude < UnderflowMagnitude) {
        return negative ? -0.0L : 0.0L;
    }

    std::string normalised;
    normalised.reserve(KeptDigits + 32);
    // Digits beyond the kept ones only matter as "something nonzero follows".
    auto keep = [&normalised](std::string_view digits) {
        for (const char c : digits) {
            if (normalised.size() < KeptDigits) {
                normalised.push_back(c);
            } else if (c != '0') {
                return true;
            }
        }
        return false;
    };
    if (keep(integerPart) || keep(fractionDigits)) {
        normalised.push_back('1');
    }
    const long long exponent = magnitude - static_cast<long long>(normalised.size());
    normalised += 'e';
    normalised += std::to_string(exponent);

    // The string holds no separator, so the plain strtold (used only if no locale object
    // can be had) reads it alike in every locale too.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const long double value = cLocale ? strtold_l(normalised.c_str(), nullptr, cLocale)
                                      : std::strtold(normalised.c_str(), nullptr);
    return negative ? -value : value;
}

[[noreturn]] void throwConversionError(std::string_view text, const char *what) {
    std::string message;
    message.reserve(text.size() + 48);
    message += '\'';
    message += text;
    message += "' is not a valid ";
    message += what;
    message += " value";
    throw ConversionError(message);
}

} // namespace

char currentDecimalSeparator() {
    const std::lconv *conventions = std::localeconv();
    if (conventions == nullptr || conventions->decimal_point == nullptr ||
        conventions->decimal_point[0] == '\0') {
        return '.';
    }
    return conventions->decimal_point[0];
}

std::string ValidateNumber(std::string_view text, double min, double max, double fallback) {
    const char separator = currentDecimalSeparator();
    if (!hasNumberShape(text, separator)) {
        return formatFallback(fallback);
    }
    const long double value = parseCheckedNumber(text, separator);
    if (value < static_cast<long double>(min) || value > static_cast<long double>(max)) {
        return formatFallback(fallback);
    }
    return std::string(text);
}

long double StrToFloat(std::string_view text) {
    const char separator = currentDecimalSeparator();
    if (!hasNumberShape(text, separator)) {
        throwConversionError(text, "floating point");
    }
    return parseCheckedNumber(text, separator);
}

bool isFileNumber(std::string_view text) {
    return hasNumberShape(text, FileSeparator);
}

std::optional<long double> readFileNumber(std::string_view text) {
    if (!isFileNumber(text)) {
        return std::nullopt;
    }
    return parseCheckedNumber(text, FileSeparator);
}

double toDouble(long double value) {
    if (std::fabs(value) > static_cast<long double>(DBL_MAX)) {
        return value < 0 ? -HUGE_VAL : HUGE_VAL;
    }
    return static_cast<double>(value);
}

bool isNumberText(std::string_view text) {
    return hasNumberShape(text, currentDecimalSeparator());
}

std::optional<std::int32_t> readWholeNumber(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Magnitude of INT32_MIN; the positive side allows one less.
    const std::int64_t limit = negative ? 2'147'483'648LL : 2'147'483'647LL;
    std::int64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t StrToInt(std::string_view text) {
    const std::optional<std::int32_t> value = readWholeNumber(text);
    if (!value) {
        throwConversionError(text, "integer");
    }
    return *value;
}

std::string formatFallback(double value) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.f", value);
    if (length < 0) {
        return {};
    }
    if (static_cast<std::size_t>(length) < sizeof buffer) {
        return std::string(buffer, static_cast<std::size_t>(length));
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.f", value);
    return text;
}

} // namespace dds::entry
