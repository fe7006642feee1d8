// SPDX-License-Identifier: MIT
#include "measure/answer_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace dds::measure {

namespace {

// Checks and converts the raw text an instrument sends back, and makes such text fit for an error
// line. Both parsers trim blanks, check the form character by character and refuse with the
// untrimmed answer passed through quoteAnswer. A sentinel such as 9.91E37 parses as an ordinary
// number, so a caller of parseLevel has to ask isSentinelLevel as a separate step. Nothing is kept
// between calls.
constexpr std::size_t QuoteLimit = 40;
// A little below 9.9E37 and 9.91E37, so a sentinel that lost some precision on the way still
// compares as one.
constexpr double SentinelMagnitude = 9.0e37;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Digits, at least one, from position i; returns the position after them.
std::size_t skipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

bool isDecimalNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t intStart = i;
    i = skipDigits(text, i);
    std::size_t digits = i - intStart;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fracStart = ++i;
        i = skipDigits(text, i);
        digits += i - fracStart;
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass while "", "-" and
    // "." stop here.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t expStart = i;
        i = skipDigits(text, i);
        // skipDigits returns its start when it finds no digit, which is how "1E" and "1E+" are
        // caught.
        if (i == expStart)
            return false;
    }
    return i == text.size();
}

} // namespace

Result<double> parseLevel(std::string_view answer) {
    const std::string_view text = trim(answer);
    if (!isDecimalNumber(text))
        return Refused{"not a number: " + quoteAnswer(answer)};
    // from_chars takes no leading '+'.
    const std::string_view digits = text.front() == '+' ? text.substr(1) : text;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The form is already checked, so what can still fail is the range: "1E999" looks like a
    // number but fits no double.
    if (error != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(value))
        return Refused{"not a number: " + quoteAnswer(answer)};
    return value;
}

bool isSentinelLevel(double value) {
    return !std::isfinite(value) || std::fabs(value) >= SentinelMagnitude;
}

std::string quoteAnswer(std::string_view answer) {
    std::string quoted = "'";
    // Counts characters of the answer, not of the output: 40 control bytes show as 160 characters.
    // An answer of exactly 40 gets no "...".
    std::size_t shown = 0;
    for (const char c : answer) {
        if (shown == QuoteLimit) {
            quoted += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte < ' ' || byte >= 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            quoted += escaped;
        } else {
            quoted.push_back(c);
        }
        ++shown;
    }
    quoted += "'";
    return quoted;
}

Result<std::optional<std::string>> parseErrorEntry(std::string_view answer) {
    const std::string_view text = trim(answer);
    const auto comma = text.find(',');
    const std::string_view code = trim(text.substr(0, comma));
    std::size_t i = 0;
    if (i < code.size() && (code[i] == '+' || code[i] == '-'))
        ++i;
    // Without a comma the whole text was taken as the code, so a bare "0" is refused here, as is a
    // code that is empty or only a sign.
    if (comma == std::string_view::npos || i == code.size() || skipDigits(code, i) != code.size())
        return Refused{"not an error queue entry: " + quoteAnswer(answer)};
    if (code.find_first_not_of("+-0") == std::string_view::npos)
        return std::optional<std::string>{};
    return std::optional<std::string>{std::string(text)};
}

} // namespace dds::measure
