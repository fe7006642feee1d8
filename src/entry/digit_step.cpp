// SPDX-License-Identifier: MIT
#include "entry/digit_step.h"

#include <algorithm>
#include <cstdint>

namespace dds::entry {

namespace {

// Steps one digit of a decimal text by arithmetic on digit strings. stepDigit checks the text,
// drops the separator to get a whole number of last-decimal units, adds the scaled step, clamps,
// and has written put the separator back. The value, the step and both bounds must share one count
// of decimals, since Decimal does not store it. The helpers also rely on digits without leading
// zeros, so results pass through withoutLeadingZeros.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A signed decimal number held as the digits of its magnitude, scaled by a number of
// decimals that the caller keeps the same for every value it compares or adds.
struct Decimal {
    bool negative = false;
    std::string digits; // most significant first, no leading zeros, "0" for zero
};

std::string withoutLeadingZeros(std::string digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : digits.substr(first);
}

int compareMagnitude(const std::string &a, const std::string &b) {
    // Without leading zeros the longer string is the larger number; at equal length, text order is
    // numeric order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string addMagnitude(const std::string &a, const std::string &b) {
    std::string sum;
    int carry = 0;
    // A carry left after the longest operand gets a round of its own: 99 + 1 writes 0, 0, then 1,
    // reversed to 100.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry != 0; ++i) {
        int digit = carry;
        if (i < a.size())
            digit += a[a.size() - 1 - i] - '0';
        if (i < b.size())
            digit += b[b.size() - 1 - i] - '0';
        carry = digit / 10;
        sum.push_back(static_cast<char>('0' + digit % 10));
    }
    std::reverse(sum.begin(), sum.end());
    return withoutLeadingZeros(sum);
}

// a - b for a >= b.
std::string subtractMagnitude(const std::string &a, const std::string &b) {
    std::string difference;
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int digit = (a[a.size() - 1 - i] - '0') - borrow;
        if (i < b.size())
            digit -= b[b.size() - 1 - i] - '0';
        // A digit below zero takes ten from the next place: 100 - 1 gives 9, 9, 0 from the right,
        // and the leading zero is dropped.
        borrow = digit < 0 ? 1 : 0;
        difference.push_back(static_cast<char>('0' + digit + borrow * 10));
    }
    std::reverse(difference.begin(), difference.end());
    return withoutLeadingZeros(difference);
}

bool isZero(const Decimal &value) {
    return value.digits == "0";
}

Decimal add(const Decimal &a, const Decimal &b) {
    if (a.negative == b.negative)
        return {a.negative, addMagnitude(a.digits, b.digits)};
    const int order = compareMagnitude(a.digits, b.digits);
    // Equal magnitudes of opposite sign cancel to a zero that is never negative.
    if (order == 0)
        return {false, "0"};
    if (order > 0)
        return {a.negative, subtractMagnitude(a.digits, b.digits)};
    return {b.negative, subtractMagnitude(b.digits, a.digits)};
}

int compare(const Decimal &a, const Decimal &b) {
    // A text such as "-0" arrives with its sign set, yet must compare equal to zero.
    const bool aNegative = a.negative && !isZero(a);
    const bool bNegative = b.negative && !isZero(b);
    if (aNegative != bNegative)
        return aNegative ? -1 : 1;
    const int order = compareMagnitude(a.digits, b.digits);
    // Between two negatives the larger magnitude is the smaller value: -5 is below -3.
    return aNegative ? -order : order;
}

// count times 10^zeros, with the sign asked for.
Decimal scaled(bool negative, std::uint64_t count, std::size_t zeros) {
    return {negative, withoutLeadingZeros(std::to_string(count) + std::string(zeros, '0'))};
}

Decimal wholeNumber(std::int64_t value, std::size_t decimals) {
    const bool negative = value < 0;
    // The magnitude of the most negative value does not fit the signed type.
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value);
    return scaled(negative, magnitude, decimals);
}

std::string written(const Decimal &value, std::size_t decimals, bool separatorShown,
                    char separator) {
    std::string digits = value.digits;
    // Pads so that at least one digit stands before the separator: "5" with two decimals becomes
    // "005", written 0.05.
    if (digits.size() <= decimals)
        digits.insert(0, decimals + 1 - digits.size(), '0');
    const std::size_t whole = digits.size() - decimals;
    std::string text = value.negative && !isZero(value) ? "-" : "";
    text += digits.substr(0, whole);
    if (separatorShown) {
        text += separator;
        text += digits.substr(whole);
    }
    return text;
}

} // namespace

std::optional<std::size_t> digitAtCursor(std::string_view text, std::size_t cursor) {
    if (cursor < text.size() && isDigit(text[cursor]))
        return cursor;
    if (cursor > 0 && cursor <= text.size() && isDigit(text[cursor - 1]))
        return cursor - 1;
    return std::nullopt;
}

std::optional<SteppedText> stepDigit(std::string_view text, std::size_t digit, std::int64_t steps,
                                     DigitRange range, char separator, std::size_t cursor) {
    if (digit >= text.size() || !isDigit(text[digit]))
        return std::nullopt;
    const bool negative = text.front() == '-';
    const std::size_t first = negative ? 1 : 0;
    // The text's size stands for "no separator", so the whole text then counts as integer part.
    std::size_t separatorAt = text.size();
    for (std::size_t i = first; i < text.size(); ++i) {
        // A second separator fails this test, falls through to the digit check and rejects the
        // text.
        if (text[i] == separator && separatorAt == text.size())
            separatorAt = i;
        else if (!isDigit(text[i]))
            return std::nullopt;
    }
    const bool separatorShown = separatorAt < text.size();
    const std::size_t decimals = separatorShown ? text.size() - separatorAt - 1 : 0;

    std::string digits(text.substr(first, separatorAt - first));
    if (separatorShown)
        digits += text.substr(separatorAt + 1);
    const Decimal value{negative, withoutLeadingZeros(digits)};

    // The digit's place value in units of the last decimal: 10^zeros.
    const std::size_t zeros =
        digit < separatorAt ? (separatorAt - digit - 1) + decimals : text.size() - 1 - digit;
    // Negated as unsigned, because the most negative step count has no positive signed
    // counterpart.
    const std::uint64_t count = steps < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(steps)
                                          : static_cast<std::uint64_t>(steps);
    // For "12.5" with digit 0 and one step, zeros is 2, so 125 + 100 = 225, written 22.5.
    Decimal stepped = add(value, scaled(steps < 0, count, zeros));

    // The bounds are whole units, so they gain the text's decimals first: with one decimal, a
    // maximum of 200 becomes 2000.
    const Decimal lowest = wholeNumber(range.min, decimals);
    const Decimal highest = wholeNumber(range.max, decimals);
    if (compare(stepped, lowest) < 0)
        stepped = lowest;
    else if (compare(stepped, highest) > 0)
        stepped = highest;

    SteppedText result;
    result.text = written(stepped, decimals, separatorShown, separator);
    // Stepping the 9 of "9.5" up with the cursor at 0 keeps three characters after it, so in
    // "10.5" it lands at 1, before the units digit. A cursor past the end counts as at the end.
    const std::size_t fromEnd = text.size() - std::min(cursor, text.size());
    // If the text shrank below that distance, as "10" stepped to "0" from cursor 0, the cursor
    // stops at the start.
    result.cursor = result.text.size() > fromEnd ? result.text.size() - fromEnd : 0;
    return result;
}

} // namespace dds::entry
