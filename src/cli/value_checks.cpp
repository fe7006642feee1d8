// SPDX-License-Identifier: MIT
#include "cli/value_checks.h"

#include "cli/exit_codes.h"
#include "entry/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace dds::cli {

namespace {

constexpr int MaxLimitDecimals = 12;

// Letters of a unit: ASCII letters and the bytes of a UTF-8 "µ".
bool isUnitByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte >= 0x80;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "µ" as micro sign (U+00B5) or Greek mu (U+03BC), both read as "u".
std::string foldMicro(std::string_view unit) {
    std::string folded;
    for (std::size_t i = 0; i < unit.size(); ++i) {
        const std::string_view rest = unit.substr(i);
        if (rest.starts_with("\xC2\xB5") || rest.starts_with("\xCE\xBC")) {
            folded.push_back('u');
            ++i;
        } else {
            folded.push_back(lower(unit[i]));
        }
    }
    return folded;
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

[[noreturn]] void refuse(const ValueSpec &spec, std::string_view typed, std::string_view why) {
    throw BadInput(spec.name + " " + quoted(typed) + " " + std::string(why) +
                   " (allowed: " + rangeText(spec) + ")");
}

} // namespace

Quantity splitUnit(std::string_view typed) {
    std::size_t end = typed.size();
    while (end > 0 && isUnitByte(typed[end - 1]))
        --end;
    Quantity quantity{std::string(typed.substr(0, end)), std::string(typed.substr(end))};
    if (!quantity.unit.empty()) {
        while (!quantity.number.empty() && quantity.number.back() == ' ')
            quantity.number.pop_back();
    }
    return quantity;
}

bool sameUnit(std::string_view typed, std::string_view unit) {
    return foldMicro(typed) == foldMicro(unit);
}

std::string formatLimit(double value) {
    std::array<char, 64> buffer{};
    for (int decimals = 0; decimals <= MaxLimitDecimals; ++decimals) {
        const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                             std::chars_format::fixed, decimals);
        if (ec != std::errc())
            break;
        double back = 0;
        std::from_chars(buffer.data(), end, back);
        if (back == value || decimals == MaxLimitDecimals)
            return std::string(buffer.data(), end);
    }
    return std::to_string(value);
}

std::string rangeText(const ValueSpec &spec) {
    return formatLimit(spec.range.min) + " to " + formatLimit(spec.range.max) + " " + spec.unit;
}

std::string numberOf(std::string_view typed, const ValueSpec &spec,
                     std::initializer_list<std::string_view> units) {
    Quantity quantity = splitUnit(typed);
    if (quantity.number.empty())
        refuse(spec, typed, "is not a number");
    if (quantity.unit.empty())
        return quantity.number;
    for (const std::string_view unit : units) {
        if (sameUnit(quantity.unit, unit))
            return quantity.number;
    }
    refuse(spec, typed, "has a wrong unit");
}

void requireAccepted(const control::FieldResult &field, std::string_view typed,
                     const ValueSpec &spec) {
    const std::string number = splitUnit(typed).number;
    if (field.replaced) {
        if (!isNumberText(number))
            refuse(spec, typed, "is not a number");
        refuse(spec, typed, "is out of range");
    }
    if (spec.whole && !isWholeNumberText(field.text))
        refuse(spec, typed, "is not a whole number");
}

PendingValue pendingValue(const std::string &typed, const ValueSpec &spec,
                          std::initializer_list<std::string_view> units) {
    PendingValue value{typed, spec, {}, {}};
    try {
        value.number = numberOf(typed, spec, units);
    } catch (const BadInput &refused) {
        value.number = "0";
        value.refusal = refused.what();
    }
    return value;
}

void requireAccepted(const control::FieldResult &field, const PendingValue &value) {
    if (value.refusal)
        throw BadInput(*value.refusal);
    requireAccepted(field, value.typed, value.spec);
}

bool isNumberText(std::string_view text) {
    // With unbounded limits only the character check can refuse a text; the fallback "0"
    // is itself a number, so an answer that differs from the text is a refusal.
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    return entry::ValidateNumber(text, -unbounded, unbounded, 0) == text;
}

bool isWholeNumberText(std::string_view text) {
    try {
        entry::StrToInt(text);
        return true;
    } catch (const entry::ConversionError &) {
        return false;
    }
}

} // namespace dds::cli
