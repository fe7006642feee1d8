// SPDX-License-Identifier: MIT
#include "cli/value_checks.h"

#include "cli/exit_codes.h"

namespace dds::cli {

namespace {

// Letters of a unit: ASCII letters and the bytes of a UTF-8 "µ".
bool isUnitByte(char c) {
    // char may be signed, which would make bytes from 0x80 up negative, so the comparison needs
    // the unsigned value.
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte >= 0x80;
}

char lower(char c) {
    // Only ASCII letters change, whatever the locale; bytes of a UTF-8 character pass through as
    // they are.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "µ" as micro sign (U+00B5) or Greek mu (U+03BC), both read as "u".
std::string foldMicro(std::string_view unit) {
    std::string folded;
    for (std::size_t i = 0; i < unit.size(); ++i) {
        const std::string_view rest = unit.substr(i);
        if (rest.starts_with("\xC2\xB5") || rest.starts_with("\xCE\xBC")) {
            folded.push_back('u');
            // Both forms of the sign take two bytes; this step and the loop's own skip them
            // together, so "µs" becomes "us".
            ++i;
        } else {
            folded.push_back(lower(unit[i]));
        }
    }
    return folded;
}

// A number that stands in for a value with a wrong unit, so the page still runs.
constexpr std::string_view StandIn = "0";

std::string refusalText(std::string_view name, std::string_view typed, std::string_view why,
                        std::string_view allowed) {
    return std::string(name) + " '" + std::string(typed) + "' " + std::string(why) +
           " (allowed: " + std::string(allowed) + ")";
}

} // namespace

Quantity splitUnit(std::string_view typed) {
    // Scans back from the end to the first byte that is no letter. "1e5" ends in a digit and so
    // has no unit, while "abc" is all unit with an empty number.
    std::size_t end = typed.size();
    while (end > 0 && isUnitByte(typed[end - 1]))
        --end;
    Quantity quantity{std::string(typed.substr(0, end)), std::string(typed.substr(end))};
    // Spaces go only when a unit followed them: "12.5 MHz" gives "12.5", but "12.5 " stays as
    // typed for the page to judge.
    if (!quantity.unit.empty()) {
        while (!quantity.number.empty() && quantity.number.back() == ' ')
            quantity.number.pop_back();
    }
    return quantity;
}

bool sameUnit(std::string_view typed, std::string_view unit) {
    return foldMicro(typed) == foldMicro(unit);
}

std::string allowedText(const control::FieldSpec &spec) {
    return control::rangeText(spec.range) + " " + std::string(spec.unit);
}

std::string refusalWords(const control::Refusal &refused) {
    return refusalText(refused.field, refused.typed, control::reasonText(refused.why),
                       refused.range + " " + refused.unit);
}

TypedValue typedValue(std::size_t index, std::string name, const std::string &typed,
                      const control::FieldSpec &spec,
                      std::initializer_list<std::string_view> units) {
    Quantity quantity = splitUnit(typed);
    TypedValue value{index, std::move(name), typed, std::move(quantity.number), {}};
    // A unit alone is no number, whatever the unit; the page says so.
    if (quantity.unit.empty() || value.number.empty())
        return value;
    for (const std::string_view unit : units) {
        if (sameUnit(quantity.unit, unit))
            return value;
    }
    // The refusal is stored and not thrown, and it quotes the text as typed, since the number is
    // replaced next.
    value.wrongUnit = refusalText(value.name, typed, "has a wrong unit", allowedText(spec));
    value.number = StandIn;
    return value;
}

TypedValue typedValue(std::size_t index, std::string name, const std::string &typed,
                      const control::FieldSpec &spec) {
    return typedValue(index, std::move(name), typed, spec, {spec.unit});
}

void requireAccepted(const std::vector<TypedValue> &values,
                     const std::optional<control::Refusal> &refused) {
    for (const TypedValue &value : values) {
        if (value.wrongUnit)
            throw BadInput(*value.wrongUnit);
        if (refused && refused->index == value.index)
            throw BadInput(refusalText(value.name, value.typed, control::reasonText(refused->why),
                                       refused->range + " " + refused->unit));
    }
    // Reached when the refused index belongs to none of the values; the page's own field name and
    // text are used then.
    if (refused)
        throw BadInput(refusalWords(*refused));
}

} // namespace dds::cli
