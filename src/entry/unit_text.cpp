// SPDX-License-Identifier: MIT
#include "entry/unit_text.h"

#include "entry/ascii_text.h"

namespace dds::entry {

namespace {

bool isUnitByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count too, so that both bytes of a UTF-8 "µ" stay with the unit; a digit,
    // sign, dot or space ends splitUnit's backward scan.
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte >= 0x80;
}

std::string foldMicro(std::string_view unit) {
    std::string folded;
    for (std::size_t i = 0; i < unit.size(); ++i) {
        const std::string_view rest = unit.substr(i);
        // Either "µ" takes two bytes, so the extra ++i skips the second: the three bytes of "µW"
        // fold to "uw".
        if (rest.starts_with("\xC2\xB5") || rest.starts_with("\xCE\xBC")) {
            folded.push_back('u');
            ++i;
        } else {
            folded.push_back(lowerAscii(unit[i]));
        }
    }
    return folded;
}

} // namespace

Quantity splitUnit(std::string_view typed) {
    std::size_t end = typed.size();
    while (end > 0 && isUnitByte(typed[end - 1]))
        --end;
    Quantity quantity{std::string(typed.substr(0, end)), std::string(typed.substr(end))};
    if (!quantity.unit.empty()) {
        // Spaces go only before a unit: "12 MHz" gives "12", while "12 " keeps its space.
        while (!quantity.number.empty() && quantity.number.back() == ' ')
            quantity.number.pop_back();
    }
    return quantity;
}

bool sameUnit(std::string_view typed, std::string_view unit) {
    return foldMicro(typed) == foldMicro(unit);
}

} // namespace dds::entry
