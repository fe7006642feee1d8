// SPDX-License-Identifier: MIT
#include "cli/status_command.h"

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/generator_link.h"
#include "cli/output.h"
#include "entry/power_units.h"
#include "protocol/pll_values.h"
#include "protocol/report.h"
#include "protocol/report_codec.h"
#include "status/status_texts.h"

#include <array>
#include <charconv>

namespace dds::cli {

namespace {

// Shows the generator's status as text or as JSON, once or repeatedly. runStatus opens a link and
// either reads one report or hands the link a callback that prints a line per report. Text goes
// through statusLines, which statusLine joins into one line for watching; JSON is built separately
// from the raw reading, so the two forms can change independently.
constexpr int DbmDecimals = 2;

// Streaming or std::to_string would give 1 or 0; JSON needs the words.
const char *jsonBool(bool value) {
    return value ? "true" : "false";
}

// Zero power has no logarithm, so it becomes JSON's null instead of minus infinity, which JSON
// cannot hold. 1000 uW gives "0.00" and 1 uW "-30.00". to_chars ignores the locale, so the decimal
// mark is a point everywhere. The 16-bit input keeps the text far shorter than the buffer.
std::string dbmNumber(std::uint16_t microwatts) {
    if (microwatts == 0)
        return "null"; // no value in dBm
    std::array<char, 32> buffer{};
    const long double dbm = entry::MicrowattsToDbm(microwatts);
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), dbm,
                                         std::chars_format::fixed, DbmDecimals);
    return ec == std::errc() ? std::string(buffer.data(), end) : "null";
}

// The flag byte of the report the reading came from: every bit of it is a field.
int flagsOf(const protocol::StatusReading &reading) {
    namespace bit = protocol::status_flag;
    // The flags are rebuilt from the decoded fields. The charge pump is a small number rather than
    // a single bit, so it is shifted into place and masked to keep it from spilling into its
    // neighbours.
    return (reading.externalClock ? bit::ExternalClock : 0) |
           (reading.powerSupplyAttached ? bit::PowerSupply : 0) | (reading.ackBit ? bit::Ack : 0) |
           (reading.frontPanelControl ? bit::FrontPanel : 0) |
           (reading.pllActive ? bit::PllActive : 0) |
           ((reading.chargePumpIndex << bit::ChargePumpShift) & bit::ChargePumpMask) |
           (reading.correctionActive ? bit::CorrectionActive : 0);
}

// One status report printed, or with --watch one line per report at the window's 500 ms
// rhythm (the generator's poll) until Ctrl-C.
int runStatus(const Invocation &invocation) {
    const bool json = invocation.parser.isSet(QStringLiteral("json"));
    const bool watch = invocation.parser.isSet(QStringLiteral("watch"));
    auto link = openLink(invocation);
    if (!link)
        return link.error().exitCode;

    // Without --watch one report is printed, in text over several lines. With it each report takes
    // a single line in either form, so that output can be read line by line.
    if (!watch) {
        const auto status = (*link)->status();
        if (!status)
            return status.error().exitCode;
        if (json) {
            printLine(statusJson(*status));
        } else {
            for (const std::string &line : statusLines(*status))
                printLine(line);
        }
        return ExitOk;
    }

    // As in the window: the first report shows "OK" only if its acknowledge bit is 0.
    std::uint8_t lastAckBit = 1;
    // The callback holds lastAckBit by reference, which is sound because watchStatus returns only
    // when watching is over; its result is the exit code. JSON lines carry the raw bit and do not
    // use lastAckBit.
    return (*link)->watchStatus([&](const protocol::StatusReading &reading) {
        if (json)
            printLine(statusJson(reading));
        else
            printLine(statusLine(reading, status::acknowledge(lastAckBit, reading.ackBit)));
    });
}

} // namespace

// Only frequency and power get a label here; the other texts are printed as describeStatus words
// them. An attached supply gets its own wording in place of texts.powerSupply. The order here is
// also the order within statusLine.
std::vector<std::string> statusLines(const protocol::StatusReading &reading) {
    const status::StatusTexts texts = status::describeStatus(reading);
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

std::string statusLine(const protocol::StatusReading &reading, std::string_view ack) {
    std::string line;
    for (const std::string &text : statusLines(reading))
        line += (line.empty() ? "" : "; ") + text;
    // An empty acknowledge text adds nothing, so the line does not end in a stray "; ".
    if (!ack.empty())
        line += "; " + std::string(ack);
    return line;
}

// Written by hand without escaping, which works because each value is a number, true, false or
// null. A text value added here would need quoting and escaping. Scripts depend on the key names
// and their units.
std::string statusJson(const protocol::StatusReading &reading) {
    std::string json = "{";
    // Whole millihertz keep the value exact: 12.5 MHz is 12500000000, more than 32 bits hold.
    json += "\"frequency_mHz\":" + std::to_string(reading.frequencyMillihertz);
    json += ",\"power_uW\":" + std::to_string(reading.powerMicrowatts);
    // At zero power this is null while power_uW is 0, so a script must expect both kinds of value.
    json += ",\"power_dBm\":" + dbmNumber(reading.powerMicrowatts);
    json += ",\"flags\":" + std::to_string(flagsOf(reading));
    json += std::string(",\"external_clock\":") + jsonBool(reading.externalClock);
    json += std::string(",\"power_supply\":") + jsonBool(reading.powerSupplyAttached);
    json += std::string(",\"ack\":") + jsonBool(reading.ackBit);
    json += std::string(",\"front_panel\":") + jsonBool(reading.frontPanelControl);
    json += std::string(",\"pll_active\":") + jsonBool(reading.pllActive);
    // Given in microamps, while the flags number above holds the same setting as an index.
    json += ",\"charge_pump_uA\":" +
            std::to_string(protocol::chargePumpMicroamps(reading.chargePumpIndex));
    json += std::string(",\"correction_active\":") + jsonBool(reading.correctionActive);
    json += "}";
    return json;
}

// No positional values are taken. --json and --watch are independent and may be given together,
// which prints one JSON object per line.
CommandSpec statusCommand() {
    return {
        QStringLiteral("status"),
        QStringLiteral("Show the generator's status."),
        QStringLiteral(
            "Asks the generator for its status and shows it as the Status page words it: "
            "frequency, output power, clock source, control mode, PLL, charge pump, power "
            "correction and power supply."),
        {},
        0,
        0,
        {
            {QStringLiteral("json"),
             QStringLiteral("Print one JSON object with numbers for scripts: frequency_mHz, "
                            "power_uW, power_dBm, flags and each flag.")},
            {QStringLiteral("watch"),
             QStringLiteral("Ask every 500 ms, as the window does, and print a line per report "
                            "until Ctrl-C.")},
        },
        runStatus,
        true,
    };
}

} // namespace dds::cli
