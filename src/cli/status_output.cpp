// SPDX-License-Identifier: MIT
#include "cli/status_output.h"

#include "entry/power_units.h"
#include "protocol/report_codec.h"
#include "status/status_texts.h"

#include <array>
#include <charconv>

namespace dds::cli {

namespace {

// Turns a status report into text in three shapes: a list of lines, the same lines joined into
// one, and a JSON object. Each shape starts from protocol::decodeStatus. The two text shapes share
// the wording of status::describeStatus, and the joined one is built from the list, so a line
// added there shows up in both. The JSON is put together by hand from the decoded numbers and does
// not use those texts.
constexpr std::array<int, 4> ChargePumpMicroamps{75, 100, 125, 150};
constexpr int DbmDecimals = 2;

const char *jsonBool(bool value) {
    return value ? "true" : "false";
}

// The result goes into the JSON without quotes, so it must be a JSON number or the word null. Zero
// has no logarithm and is caught first; 1000 µW is 0 dBm and gives 0.00.
std::string dbmNumber(std::uint16_t microwatts) {
    if (microwatts == 0)
        return "null"; // no value in dBm
    std::array<char, 32> buffer{};
    const long double dbm = entry::MicrowattsToDbm(microwatts);
    // to_chars ignores the locale, so the decimal separator stays a point as JSON demands. It
    // writes no terminating zero, hence the string is built up to end.
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), dbm,
                                         std::chars_format::fixed, DbmDecimals);
    return ec == std::errc() ? std::string(buffer.data(), end) : "null";
}

} // namespace

std::vector<std::string> statusLines(const protocol::StatusReport &report) {
    const status::StatusTexts texts = status::describeStatus(protocol::decodeStatus(report));
    return {
        "Frequency: " + texts.frequency,
        "Output power: " + texts.power,
        texts.clockSource,
        texts.control,
        texts.pll,
        texts.chargePump,
        texts.powerCorrection,
        texts.powerSupplyPresent ? "Power supply attached" : texts.powerSupply,
    };
}

std::string statusLine(const protocol::StatusReport &report, std::string_view ack) {
    std::string line;
    for (const std::string &text : statusLines(report))
        line += (line.empty() ? "" : "; ") + text;
    if (!ack.empty())
        line += "; " + std::string(ack);
    return line;
}

std::string statusJson(const protocol::StatusReport &report) {
    const protocol::StatusReading reading = protocol::decodeStatus(report);
    std::string json = "{";
    json += "\"frequency_mHz\":" + std::to_string(reading.frequencyMillihertz);
    json += ",\"power_uW\":" + std::to_string(reading.powerMicrowatts);
    json += ",\"power_dBm\":" + dbmNumber(reading.powerMicrowatts);
    json += ",\"flags\":" + std::to_string(report[protocol::layout::StatusFlagsOffset]);
    json += std::string(",\"external_clock\":") + jsonBool(reading.externalClock);
    json += std::string(",\"power_supply\":") + jsonBool(reading.powerSupplyAttached);
    json += std::string(",\"ack\":") + jsonBool(reading.ackBit);
    json += std::string(",\"front_panel\":") + jsonBool(reading.frontPanelControl);
    json += std::string(",\"pll_active\":") + jsonBool(reading.pllActive);
    // The remainder keeps the index within the four entries: index 2 gives 125, and an index of 5
    // would give 100 instead of reading past the array.
    json +=
        ",\"charge_pump_uA\":" +
        std::to_string(ChargePumpMicroamps[reading.chargePumpIndex % ChargePumpMicroamps.size()]);
    json += std::string(",\"correction_active\":") + jsonBool(reading.correctionActive);
    json += "}";
    return json;
}

} // namespace dds::cli
