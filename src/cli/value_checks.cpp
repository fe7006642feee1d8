// SPDX-License-Identifier: MIT
#include "cli/value_checks.h"

#include "cli/exit_codes.h"

namespace dds::cli {

namespace {

// A number that stands in for a value with a wrong unit, so the page still runs.
constexpr std::string_view StandIn = "0";

// The one wording shared by refusals made here and by the page, so both read alike.
std::string refusalText(std::string_view name, std::string_view typed, std::string_view why,
                        std::string_view allowed) {
    return std::string(name) + " '" + std::string(typed) + "' " + std::string(why) +
           " (allowed: " + std::string(allowed) + ")";
}

} // namespace

std::string allowedText(const control::FieldSpec &spec) {
    return control::rangeText(spec.range) + " " + std::string(spec.unit);
}

// Uses the page's own field name and text, for a caller that has no TypedValue to name the value
// by.
std::string refusalWords(const control::Refusal &refused) {
    return refusalText(refused.field, refused.typed, control::reasonText(refused.why),
                       refused.range + " " + refused.unit);
}

// Never throws for a wrong unit itself: it records the refusal in wrongUnit, and requireAccepted
// throws it after the page has run.
TypedValue typedValue(std::size_t index, std::string name, const std::string &typed,
                      const control::FieldSpec &spec,
                      std::initializer_list<std::string_view> units) {
    Quantity quantity = splitUnit(typed);
    // The text as typed is kept beside the bare number, so a later message can quote the unit too.
    TypedValue value{index, std::move(name), typed, std::move(quantity.number), {}};
    // A unit alone is no number, whatever the unit; the page says so.
    if (quantity.unit.empty() || value.number.empty())
        return value;
    for (const std::string_view unit : units) {
        if (sameUnit(quantity.unit, unit))
            return value;
    }
    // For a dBm field, "12MHz" stores "has a wrong unit" with the full typed text, while the page
    // is handed "0".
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
    // The order of the values decides which refusal wins: a wrong unit in field 0 is reported
    // before the page's refusal of field 1.
    for (const TypedValue &value : values) {
        if (value.wrongUnit)
            throw BadInput(*value.wrongUnit);
        // Matched by index, then worded with the caller's name and the text including its unit.
        if (refused && refused->index == value.index)
            throw BadInput(refusalText(value.name, value.typed, control::reasonText(refused->why),
                                       refused->range + " " + refused->unit));
    }
    // Reached when the refused field has no entry in the values; the refusal is then told in the
    // page's own words rather than lost.
    if (refused)
        throw BadInput(refusalWords(*refused));
}

} // namespace dds::cli
