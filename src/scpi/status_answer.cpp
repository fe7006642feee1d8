// SPDX-License-Identifier: MIT
#include "scpi/status_answer.h"

#include "protocol/pll_values.h"
#include "scpi/response_text.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <vector>

namespace dds::scpi {

namespace {

// Turns a status reading into one comma-separated line and back. The writer and the reader share
// no table of fields: the order in the writer's concatenation and the indexes 0 to 9 in the reader
// have to agree, and so do the words of each two-way field. The reader parses its fields before it
// fills in a reading, so a text that fails gives a refusal and no half-filled status.
constexpr std::size_t AnswerFields = 10;
// The frequency's decimals: millihertz.
constexpr std::size_t HertzDecimals = 3;

// Splits at each comma and keeps empty fields: "a,,b" gives three, an empty text gives one. The
// views point into the caller's text, which must outlive them.
std::vector<std::string_view> fieldsOf(std::string_view text) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t comma = text.find(',');
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        text.remove_prefix(comma + 1);
    }
}

template <typename T> std::optional<T> whole(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars alone would take "12x" as 12; the end check refuses it. A number too large for T
    // is refused through ec.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<bool> word(std::string_view text, std::string_view on, std::string_view off) {
    if (text == on)
        return true;
    if (text == off)
        return false;
    return std::nullopt;
}

std::optional<bool> flag(std::string_view text) {
    return word(text, flagText(true), flagText(false));
}

} // namespace

std::string statusAnswer(const protocol::StatusReading &reading) {
    return hertzText(reading.frequencyMillihertz) + "," + dbmText(reading.powerMicrowatts) + "," +
           std::to_string(reading.powerMicrowatts) + "," + (reading.externalClock ? "EXT" : "INT") +
           "," + (reading.frontPanelControl ? "PAN" : "SOFT") + "," + flagText(reading.pllActive) +
           "," + std::to_string(protocol::chargePumpMicroamps(reading.chargePumpIndex)) + "," +
           flagText(reading.correctionActive) + "," + flagText(reading.powerSupplyAttached) + "," +
           flagText(reading.ackBit);
}

dds::Result<protocol::StatusReading> readStatusAnswer(std::string_view answer) {
    const dds::Refused<std::string> notOne{"not a status answer"};
    const std::vector<std::string_view> fields = fieldsOf(answer);
    if (fields.size() != AnswerFields)
        return notOne;
    const std::string_view hertz = fields[0];
    const std::size_t point = hertz.find('.');
    // The digits after the point are read as whole millihertz, so there must be exactly three.
    // "12500000.000" has its point at 8 and 12 characters: 12 - 8 = 3 + 1.
    if (point == std::string_view::npos || hertz.size() - point != HertzDecimals + 1)
        return notOne;
    const auto wholeHertz = whole<std::uint64_t>(hertz.substr(0, point));
    const auto millihertz = whole<std::uint64_t>(hertz.substr(point + 1));
    // The dBm text in field 1 is not looked at: the power comes from field 2, which needs no way
    // back from a rounded level.
    const auto microwatts = whole<std::uint16_t>(fields[2]);
    const auto external = word(fields[3], "EXT", "INT");
    const auto panel = word(fields[4], "PAN", "SOFT");
    const auto pll = flag(fields[5]);
    const auto pump = whole<int>(fields[6]);
    const auto correction = flag(fields[7]);
    const auto supply = flag(fields[8]);
    const auto ack = flag(fields[9]);
    const auto &pumps = protocol::ChargePumpMicroamps;
    // An unreadable current is searched for as -1, which relies on the table holding no -1; it
    // then takes the same refusal as a current that is not in the table.
    const auto pumpAt = std::find(pumps.begin(), pumps.end(), pump.value_or(-1));
    if (!wholeHertz || !millihertz || !microwatts || !external || !panel || !pll || !correction ||
        !supply || !ack || pumpAt == pumps.end())
        return notOne;

    protocol::StatusReading reading;
    reading.frequencyMillihertz = *wholeHertz * 1000 + *millihertz;
    reading.powerMicrowatts = *microwatts;
    reading.externalClock = *external;
    reading.frontPanelControl = *panel;
    reading.pllActive = *pll;
    // The answer carries the current, the reading its place in the table.
    reading.chargePumpIndex = static_cast<std::uint8_t>(std::distance(pumps.begin(), pumpAt));
    reading.correctionActive = *correction;
    reading.powerSupplyAttached = *supply;
    reading.ackBit = *ack;
    return reading;
}

} // namespace dds::scpi
