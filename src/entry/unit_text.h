// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace dds::entry {

// A value as typed or as a file's cell holds it, split into its number and the unit letters
// after it: "12.5MHz" gives "12.5" and "MHz"; "12.5 MHz" the same (the spaces before the
// unit go); "-3" gives "-3" and no unit. Unit letters are ASCII letters and the bytes of a
// UTF-8 "µ".
struct Quantity {
    std::string number;
    std::string unit;
};
Quantity splitUnit(std::string_view typed);

// Unit names compare without regard to ASCII case, and "µ" (the micro sign U+00B5 or the
// Greek mu U+03BC) is "u": "UW", "µW" and "uw" are all "uW".
bool sameUnit(std::string_view typed, std::string_view unit);

} // namespace dds::entry
