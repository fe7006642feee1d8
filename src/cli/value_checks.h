// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"
#include "entry/field_ranges.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace dds::cli {

// A value as typed, split into its number and its unit suffix: "12.5MHz" gives "12.5" and
// "MHz"; "12.5 MHz" the same; "-3" gives "-3" and no unit.
struct Quantity {
    std::string number;
    std::string unit;
};
Quantity splitUnit(std::string_view typed);

// Unit names compare without regard to case; "u" stands for "µ".
bool sameUnit(std::string_view typed, std::string_view unit);

// One value of a command, as its messages name it.
struct ValueSpec {
    std::string name;        // "frequency", "preset 3 power", "value for 50 MHz"
    entry::FieldRange range; // the window's range for the same field
    std::string unit;        // the unit the range is in, "MHz"
    bool whole = false;      // read as a whole number
};

// "1 to 200 MHz".
std::string rangeText(const ValueSpec &spec);

// The number in `typed`, whose unit must be one of `units` or absent. Throws BadInput
// naming the value when the unit is another.
std::string numberOf(std::string_view typed, const ValueSpec &spec,
                     std::initializer_list<std::string_view> units);

// Throws BadInput when the page refused the value (it would have written the fallback in
// the window), or when a whole number was asked for and the text is not one: "power '12dBm'
// is out of range (allowed: -25 to 10 dBm)".
void requireAccepted(const control::FieldResult &field, std::string_view typed,
                     const ValueSpec &spec);

// A value on its way to a page: the number the page gets, or, for a value refused before
// the page sees it (a wrong unit), why. Values are refused in the page's order, so a page
// gets a stand-in for a refused one and the reason waits for its turn.
struct PendingValue {
    std::string typed;
    ValueSpec spec;
    std::string number;
    std::optional<std::string> refusal;
};
PendingValue pendingValue(const std::string &typed, const ValueSpec &spec,
                          std::initializer_list<std::string_view> units);
// After the page ran: throws BadInput with the first reason to refuse the value.
void requireAccepted(const control::FieldResult &field, const PendingValue &value);

// Whether a text is a number by the window's character check ('.' as the separator, as
// dds-ctl sets it), and whether it is a whole number.
bool isNumberText(std::string_view text);
bool isWholeNumberText(std::string_view text);

// A limit as the shortest plain decimal that reads back as it: 0.0000001, -25, 60000.
std::string formatLimit(double value);

} // namespace dds::cli
