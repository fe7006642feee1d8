// SPDX-License-Identifier: MIT
#include "support/case_names.h"

namespace dds::test {
namespace {

bool asciiLetterOrDigit(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z');
}

// Signs and query marks change what a case is about ("POW -25", "FREQ?"): spelled out.
std::string_view spelled(unsigned char byte) {
    switch (byte) {
    case '?':
        return "query";
    case '-':
        return "minus";
    case '+':
        return "plus";
    default:
        return {};
    }
}

} // namespace

std::string caseIdentifier(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string name;
    bool gap = false; // something left out or set apart since the last character kept
    const auto keep = [&](std::string_view part) {
        if (gap && !name.empty())
            name += '_';
        gap = false;
        name += part;
    };
    const auto word = [&](std::string_view part) {
        gap = true;
        keep(part);
        gap = true;
    };
    for (const char &c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (asciiLetterOrDigit(byte))
            keep({&c, 1});
        else if (byte < 0x20 || byte >= 0x7F)
            word(std::string{'x', Hex[byte >> 4], Hex[byte & 0xF]});
        else if (const std::string_view spelling = spelled(byte); !spelling.empty())
            word(spelling);
        else
            gap = true;
    }
    return name.empty() ? "empty" : name;
}

} // namespace dds::test
