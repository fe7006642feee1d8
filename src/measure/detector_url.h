// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dds::measure {

// Where a detector is and how it is reached, as its URL says.
struct DetectorUrl {
    enum class Kind { Scpi, Usbtmc, TinySa };
    Kind kind = Kind::Scpi;
    std::string host;       // scpi: a name, an IPv4 address or a bracketed IPv6 one (unbracketed)
    std::uint16_t port = 0; // scpi only
    std::string path;       // usbtmc and tinysa: the device node
};

inline constexpr std::uint16_t DefaultScpiPort = 5025;

// scpi://HOST[:PORT] (PORT 5025 by default, an IPv6 HOST in brackets), usbtmc:/dev/...,
// tinysa:/dev/...; refused with one line that quotes the URL and says what is wrong.
Result<DetectorUrl> parseDetectorUrl(std::string_view url);

} // namespace dds::measure
