// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dds::entry {

// A text as a message quotes what a file or a user gave: in single quotes, on one line
// (control characters as '?'), and cut after `maxBytes` (never inside a UTF-8 character,
// "..." marking the cut), so a line of garbage gives a short message.
std::string quotedText(std::string_view text, std::size_t maxBytes);

} // namespace dds::entry
