// SPDX-License-Identifier: MIT
#include "cli/remote_messages.h"

#include "cli/exit_codes.h"
#include "cli/value_checks.h"
#include "entry/ascii_text.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"
#include "protocol/pll_values.h"
#include "scpi/response_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace dds::cli {

namespace {

constexpr std::string_view Keep = "KEEP";
constexpr std::size_t StatusFields = 10;

// The SCPI suffix of a frequency unit item; a bare number would be Hz.
std::string frequencySuffix(int unitItem) {
    return entry::upperAscii(entry::unitInfo(entry::unitFromIndex(unitItem)).name);
}

// A frequency typed for `sweep` (MHz without a unit), as SCPI data with its unit.
std::string typedFrequency(const std::string &typed) {
    const Quantity quantity = splitUnit(typed);
    const std::string unit = quantity.unit.empty() ? "MHz" : quantity.unit;
    return scpiNumber(quantity.number) + entry::upperAscii(unit);
}

std::string typedNumber(const std::string &typed) {
    return scpiNumber(splitUnit(typed).number);
}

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
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<bool> flag(std::string_view text, std::string_view on, std::string_view off) {
    if (text == on)
        return true;
    if (text == off)
        return false;
    return std::nullopt;
}

void writeLittleEndian(protocol::StatusReport &report, std::size_t offset, std::size_t bytes,
                       std::uint64_t value) {
    for (std::size_t i = 0; i < bytes; ++i)
        report[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::string scpiNumber(std::string_view pageText) {
    return scpi::shiftedText(pageText, 0, entry::currentDecimalSeparator());
}

std::string manualMessage(const control::ManualChange &change) {
    std::vector<std::string> parameters{
        change.frequency ? scpiNumber(*change.frequency) + frequencySuffix(change.unitItem)
                         : std::string(Keep),
        change.power ? scpiNumber(*change.power) : std::string(Keep),
        !change.clockSourceItem                             ? std::string(Keep)
        : *change.clockSourceItem == control::ExternalClock ? "EXT"
                                                            : "INT",
        !change.controlItem                                 ? std::string(Keep)
        : *change.controlItem == control::FrontPanelControl ? "PAN"
                                                            : "SOFT",
    };
    while (parameters.size() > 1 && parameters.back() == Keep)
        parameters.pop_back();
    std::string message = "APPL ";
    for (std::size_t i = 0; i < parameters.size(); ++i)
        message += (i == 0 ? "" : ",") + parameters[i];
    return message;
}

std::string presetsMessage(const control::PresetsInputs &inputs) {
    std::string message = "PRES:DATA ";
    for (std::size_t i = 0; i < inputs.presets.size(); ++i)
        message += (i == 0 ? "" : ",") + scpiNumber(inputs.presets[i].frequency) + "MHZ," +
                   scpiNumber(inputs.presets[i].power);
    return message;
}

std::string correctionMessage(const control::CorrectionInputs &inputs) {
    std::string message = "POW:CORR:DATA ";
    for (const std::string &value : inputs.values)
        message += scpiNumber(value) + ",";
    return message + (inputs.correctionOn ? "ON" : "OFF");
}

std::string pllMessage(const control::PllInputs &inputs) {
    const std::string multiplier =
        inputs.multiplierItem <= 0
            ? "OFF"
            : std::to_string(inputs.multiplierItem + control::MultiplierItemOffset);
    return "PLL:DATA " + multiplier + "," +
           std::to_string(protocol::chargePumpMicroamps(inputs.pumpItem)) + "," +
           std::to_string(protocol::sampleClockMegahertz(inputs.sampleClockItem)) + "MHZ";
}

std::vector<std::string> setupMessages(const setup::Setup &setup) {
    std::vector<std::string> messages;
    if (setup.pll)
        messages.push_back(pllMessage(*setup.pll));
    if (setup.correction)
        messages.push_back(correctionMessage(*setup.correction));
    if (setup.presets)
        messages.push_back(presetsMessage(*setup.presets));
    if (const std::optional<control::ManualInputs> &manual = setup.manual)
        messages.push_back(manualMessage({manual->frequency, manual->unitItem, manual->power,
                                          manual->clockSourceItem, manual->controlItem}));
    return messages;
}

std::vector<std::string> sweepMessages(const SweepArguments &arguments,
                                       const SweepRequest &request) {
    if (arguments.count)
        throw BadInput("--count has no counterpart on a server; use --for, --once or --runs");
    if (arguments.level)
        throw BadInput("--level does not work with --connect: the server sweeps the power at "
                       "the frequency of its Manual page");
    if (arguments.list)
        throw BadInput("--list does not work with --connect");
    const int runs = request.plan ? request.plan->runs : 0;
    const bool triangle = arguments.triangle;
    std::vector<std::string> messages{
        "FREQ:MODE SWE",
        "POW:MODE FIX",
        triangle ? "SWE:SHAP TRI" : "SWE:SHAP SAWT",
        arguments.down ? "SWE:DIR DOWN" : "SWE:DIR UP",
        runs == 0 ? "INIT:CONT ON" : "INIT:CONT OFF",
        runs == 0 ? "SWE:COUN INF" : "SWE:COUN " + std::to_string(runs),
    };
    if (arguments.points) {
        messages.push_back("SWE:DWEL " + typedNumber(*arguments.interval) + "MS");
        messages.push_back("SWE:POW " + typedNumber(*arguments.power));
        messages.push_back("FREQ:STAR " + typedFrequency(arguments.positional.at(0)));
        messages.push_back("FREQ:STOP " + typedFrequency(arguments.positional.at(1)));
        messages.push_back(arguments.log ? "SWE:SPAC LOG" : "SWE:SPAC LIN");
        messages.push_back("SWE:POIN " + typedNumber(*arguments.points));
        return messages;
    }
    const control::SweepInputs &page = request.inputs;
    messages.push_back("SWE:DWEL " + scpiNumber(page.time) + "MS");
    messages.push_back("SWE:POW " + scpiNumber(page.power));
    messages.push_back("FREQ:STAR " + scpiNumber(page.start) + "MHZ");
    messages.push_back("FREQ:STOP " + scpiNumber(page.stop) + "MHZ");
    messages.push_back("SWE:SPAC LIN");
    // After SWE:POIN, if any: the last of the two says how the sweep steps.
    messages.push_back("SWE:STEP " + scpiNumber(page.step) + "MHZ");
    return messages;
}

std::optional<protocol::StatusReport> statusFromScpi(std::string_view answer) {
    const std::vector<std::string_view> fields = fieldsOf(answer);
    if (fields.size() != StatusFields)
        return std::nullopt;
    const std::string_view hertz = fields[0];
    const std::size_t point = hertz.find('.');
    if (point == std::string_view::npos || hertz.size() - point != 4)
        return std::nullopt;
    const auto wholeHertz = whole<std::uint64_t>(hertz.substr(0, point));
    const auto millihertz = whole<std::uint64_t>(hertz.substr(point + 1));
    const auto microwatts = whole<std::uint16_t>(fields[2]);
    const auto external = flag(fields[3], "EXT", "INT");
    const auto panel = flag(fields[4], "PAN", "SOFT");
    const auto pll = flag(fields[5], "1", "0");
    const auto pump = whole<int>(fields[6]);
    const auto correction = flag(fields[7], "1", "0");
    const auto supply = flag(fields[8], "1", "0");
    const auto ack = flag(fields[9], "1", "0");
    const auto &pumps = protocol::ChargePumpMicroamps;
    const auto pumpAt = std::find(pumps.begin(), pumps.end(), pump.value_or(-1));
    if (!wholeHertz || !millihertz || !microwatts || !external || !panel || !pll || !correction ||
        !supply || !ack || pumpAt == pumps.end())
        return std::nullopt;

    namespace bit = protocol::status_flag;
    std::uint8_t flags = static_cast<std::uint8_t>(
        (std::distance(pumps.begin(), pumpAt) << bit::ChargePumpShift) & bit::ChargePumpMask);
    flags |= *external ? bit::ExternalClock : 0;
    flags |= *supply ? bit::PowerSupply : 0;
    flags |= *ack ? bit::Ack : 0;
    flags |= *panel ? bit::FrontPanel : 0;
    flags |= *pll ? bit::PllActive : 0;
    flags |= *correction ? bit::CorrectionActive : 0;

    protocol::StatusReport report{};
    writeLittleEndian(report, protocol::layout::StatusFrequencyOffset,
                      protocol::layout::FrequencyBytes, *wholeHertz * 1000 + *millihertz);
    writeLittleEndian(report, protocol::layout::StatusPowerOffset, protocol::layout::PowerBytes,
                      *microwatts);
    report[protocol::layout::StatusFlagsOffset] = flags;
    return report;
}

} // namespace dds::cli
