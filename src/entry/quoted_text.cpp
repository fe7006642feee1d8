// SPDX-License-Identifier: MIT
#include "entry/quoted_text.h"

#include <algorithm>

namespace dds::entry {

std::string quotedText(std::string_view text, std::size_t maxBytes) {
    std::size_t end = std::min(text.size(), maxBytes);
    // text[end] is the first byte left out. While it is a UTF-8 continuation byte, the cut would
    // split a character: "aµ" with maxBytes 2 moves end from 2 to 1.
    while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    std::string shown(text.substr(0, end));
    for (char &c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return "'" + shown + (end < text.size() ? "...'" : "'");
}

} // namespace dds::entry
