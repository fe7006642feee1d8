// SPDX-License-Identifier: MIT
#pragma once

#include "entry/field_ranges.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dds::control {

// A numeric field as refusals name it: its name, the window's range and fallback, the unit
// the range is in, and whether the page reads it as a whole number.
struct FieldSpec {
    std::string name; // "frequency", "preset 2 power", "correction at 50 MHz"
    entry::FieldRange range;
    std::string_view unit; // "MHz"
    bool whole = false;
};

enum class RefusalReason {
    OutOfRange,     // a number outside the field's range
    NotANumber,     // fails the character check
    NotAWholeNumber // a whole-number field given a fraction, or a number beyond 32 bits
};

// A value the window would not have taken as typed: it would have written the field's
// fallback, or stopped the page because the text is not a whole number. The window takes
// the fallback; the command line and the SCPI server refuse the Set and word this.
struct Refusal {
    std::string field;     // the field's name
    std::size_t index = 0; // its place among the page's fields, in the page's order
    std::string typed;     // the text the page was given
    std::string range;     // "1 to 200"
    std::string unit;      // "MHz"
    RefusalReason why = RefusalReason::OutOfRange;
};

// Whether the page takes `text` as typed for the field; the refusal if not. Every page
// decides its refusals with this, and a front end checks values of its own with it too.
std::optional<Refusal> refusalOf(std::string_view text, const FieldSpec &spec,
                                 std::size_t index = 0);

// Why, as the command line and setup files word it: "is out of range", "is not a number",
// "is not a whole number".
std::string_view reasonText(RefusalReason why);

// A range as refusals word it: "1 to 200", "0.0000001 to 200".
std::string rangeText(const entry::FieldRange &range);

// A limit as the shortest plain decimal that reads back as it: 0.0000001, -25, 60000.
std::string limitText(double value);

} // namespace dds::control
