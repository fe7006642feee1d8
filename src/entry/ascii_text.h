// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace dds::entry {

// Case folding of the ASCII letters only, whatever the locale: command words, unit names and
// SCPI mnemonics are ASCII, and a locale's own rule (a Turkish dotless i) must not change
// what they match. Other bytes, UTF-8 included, stay as they are.

constexpr char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string lowerAscii(std::string_view text) {
    std::string folded(text);
    for (char &c : folded)
        c = lowerAscii(c);
    return folded;
}

inline std::string upperAscii(std::string_view text) {
    std::string folded(text);
    for (char &c : folded)
        c = upperAscii(c);
    return folded;
}

constexpr bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

} // namespace dds::entry
