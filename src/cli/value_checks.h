// SPDX-License-Identifier: MIT
#pragma once

#include "control/refusal.h"
#include "entry/unit_text.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dds::cli {

// A value as typed, split into its number and its unit suffix, and unit names compared
// without regard to case ("u" for "µ"): the rule of entry/unit_text.h.
using entry::Quantity;
using entry::sameUnit;
using entry::splitUnit;

// What a field allows, for messages: "1 to 200 MHz".
std::string allowedText(const control::FieldSpec &spec);

// A value typed for a field, on its way to the page. The unit suffix is dds-ctl's own
// syntax, so a wrong one is refused here; whether the number is taken is the page's call.
struct TypedValue {
    std::size_t index; // the field's place in the page's order (control::Refusal::index)
    std::string name;  // how messages name it: "--interval", "value for 50 MHz"
    std::string typed; // as given, unit and all
    std::string number;
    // Why a unit the field does not take is refused. The page gets a stand-in number and
    // the refusal waits for the field's turn, so values are refused in the page's order.
    std::optional<std::string> wrongUnit;
};

// The number in `typed` for field `index`, whose unit must be one of `units` or absent;
// without `units`, the field's own unit or none.
TypedValue typedValue(std::size_t index, std::string name, const std::string &typed,
                      const control::FieldSpec &spec,
                      std::initializer_list<std::string_view> units);
TypedValue typedValue(std::size_t index, std::string name, const std::string &typed,
                      const control::FieldSpec &spec);

// A page's refusal in dds-ctl's words: "power '12' is out of range (allowed: -25 to 10 dBm)".
std::string refusalWords(const control::Refusal &refused);

// After the page ran: throws BadInput for the first value refused, in the page's order,
// for a wrong unit or as the page refused it: "power '12dBm' is out of range (allowed: -25
// to 10 dBm)". `values` are in the page's order.
void requireAccepted(const std::vector<TypedValue> &values,
                     const std::optional<control::Refusal> &refused);

} // namespace dds::cli
