/*
 * Converts between a nine-byte output report and its text of two-digit hexadecimal bytes. Parsing
 * throws std::invalid_argument unless the text gives exactly nine bytes, and hexReport can read
 * back what hexText writes.
 */
#include "wire_text.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace dds::sim::test {

protocol::OutputReport hexReport(std::string_view text) {
    protocol::OutputReport report{};
    std::size_t count = 0;
    const char *next = text.data();
    const char *const end = text.data() + text.size();
    while (next != end) {
        if (*next == ' ') {
            ++next;
            continue;
        }
        if (count == report.size())
            throw std::invalid_argument("more than nine bytes: " + std::string(text));
        // from_chars takes as many hex digits as follow and fails once the value exceeds a byte:
        // "0020" is the single byte 0x20, while "100" is refused.
        const auto [stop, error] = std::from_chars(next, end, report[count], 16);
        if (error != std::errc())
            throw std::invalid_argument("not a hex byte in: " + std::string(text));
        next = stop;
        ++count;
    }
    if (count != report.size())
        throw std::invalid_argument("fewer than nine bytes: " + std::string(text));
    return report;
}

std::string hexText(const protocol::OutputReport &report) {
    std::string text;
    char byte[4];
    for (const std::uint8_t value : report) {
        std::snprintf(byte, sizeof byte, "%02X", value);
        if (!text.empty())
            text += ' ';
        text += byte;
    }
    return text;
}

} // namespace dds::sim::test
