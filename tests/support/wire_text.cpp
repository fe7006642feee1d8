// SPDX-License-Identifier: MIT
#include "support/wire_text.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace dds::test {

protocol::Report hexReport(std::string_view text) {
    protocol::Report report{};
    std::size_t count = 0;
    const char *next = text.data();
    const char *const end = text.data() + text.size();
    while (next != end) {
        // Spaces are skipped wherever they stand, so leading, trailing or doubled ones do no harm.
        if (*next == ' ') {
            ++next;
            continue;
        }
        // Checked before parsing, because report[count] would lie past the end for a tenth byte.
        if (count == report.size())
            throw std::invalid_argument("more than nine bytes: " + std::string(text));
        const auto [stop, error] = std::from_chars(next, end, report[count], 16);
        // from_chars reads as many digits as it finds, so bytes run together as "0020" are caught
        // by their length. A single digit passes: "5" is read as 05.
        if (error != std::errc() || stop - next > 2)
            throw std::invalid_argument("not a hex byte in: " + std::string(text));
        next = stop;
        ++count;
    }
    if (count != report.size())
        throw std::invalid_argument("fewer than nine bytes: " + std::string(text));
    return report;
}

std::string hexText(const protocol::Report &report) {
    std::string text;
    for (const std::uint8_t value : report) {
        // Two digits and the terminating null need three characters, so snprintf never cuts a byte
        // short.
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", value);
        // The space goes before each byte but the first, leaving none at the end.
        if (!text.empty())
            text += ' ';
        text += byte;
    }
    return text;
}

std::vector<std::string> hexLines(const Reports &reports) {
    std::vector<std::string> lines;
    lines.reserve(reports.size());
    for (const protocol::Report &report : reports)
        lines.push_back(hexText(report));
    return lines;
}

} // namespace dds::test
