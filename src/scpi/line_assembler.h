// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dds::scpi {

// A line whose first command is one of LIST:FREQ, LIST:POW, LIST:DWEL ("[:][SOUR[ce]:]LIST:",
// any case, after spaces): its data may be a list of thousands of values.
bool isListLine(std::string_view line);

// Cuts a client's byte stream into messages at '\n' (a '\r' before it is dropped too). A
// line longer than the limit is not kept: it is reported once, as an overrun, and its bytes
// are dropped up to its '\n', so a client cannot make the server hold more than the limit.
// A line of list data (isListLine) has a limit of its own, long enough for a whole list.
class LineAssembler {
public:
    explicit LineAssembler(std::size_t maxLine, std::size_t maxListLine = 0)
        : maxLine_(maxLine), maxListLine_(std::max(maxLine, maxListLine)) {}

    struct Item {
        enum class Kind { Line, Overrun };
        Kind kind = Kind::Line;
        std::string text;      // Line only
        std::size_t limit = 0; // Overrun only: the limit the line went over
    };

    void append(std::string_view bytes) { buffer_.append(bytes); }
    // The next whole line or overrun; nothing until more bytes come.
    std::optional<Item> next();
    // Bytes of an unfinished line are held, or an overlong one is being dropped.
    bool hasPartial() const { return !buffer_.empty() || dropping_; }

private:
    std::size_t limitOf(std::string_view line) const;

    std::size_t maxLine_;
    std::size_t maxListLine_;
    std::string buffer_;
    std::size_t scanned_ = 0; // no '\n' before this offset
    bool dropping_ = false;
};

} // namespace dds::scpi
