#pragma once

#include "protocol/report.h"

#include <cstdio>
#include <ostream>
#include <string>

namespace dds::protocol {

// Reports print as hex bytes, "00 20 00 E8 ...", so a failing comparison shows the wire.
inline std::string toHex(const OutputReport &report) {
    std::string text;
    for (const std::uint8_t byte : report) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        if (!text.empty()) {
            text += ' ';
        }
        text += hex;
    }
    return text;
}

} // namespace dds::protocol
