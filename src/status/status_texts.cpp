// SPDX-License-Identifier: MIT
#include "status/status_texts.h"

#include "entry/power_units.h"
#include "protocol/pll_values.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace dds::status {

namespace {

// One megahertz is 1e9 mHz, so 100'000'000'000 mHz becomes 100.0000000 MHz. The seventh decimal
// stands for 100 mHz; finer steps are rounded away in the text.
constexpr long double MegahertzPerMillihertz = 1e-9L;

// Both values are bounded (40-bit frequency, 16-bit power), so their texts stay short.
using TextBuffer = std::array<char, 64>;

// length is what snprintf returned: negative on failure, which gives an empty text, otherwise the
// length the whole text needed, even if it was cut.
std::string fromBuffer(const TextBuffer &buffer, int length) {
    if (length < 0) {
        return {};
    }
    // Capped at 63, the most characters a 64-byte buffer holds before its terminator, so a cut
    // text is never read past its end.
    return std::string(buffer.data(),
                       std::min(static_cast<std::size_t>(length), buffer.size() - 1));
}

} // namespace

std::string formatFrequency(std::uint64_t millihertz) {
    const long double megahertz = static_cast<long double>(millihertz) * MegahertzPerMillihertz;
    TextBuffer buffer;
    // %f takes a double, hence the cast; a long double here would need %Lf.
    const int length =
        std::snprintf(buffer.data(), buffer.size(), "%.7f MHz", static_cast<double>(megahertz));
    return fromBuffer(buffer, length);
}

std::string formatPower(std::uint16_t microwatts) {
    // Zero leaves before the conversion, since its logarithm has no finite value.
    if (microwatts == 0) {
        return "--- dBm";
    }
    TextBuffer buffer;
    // The L makes snprintf read a long double, so the conversion's result must have that type.
    // 10'000 µW is 10 mW and reads "10.00 dBm".
    const int length = std::snprintf(buffer.data(), buffer.size(), "%.2Lf dBm",
                                     entry::MicrowattsToDbm(microwatts));
    return fromBuffer(buffer, length);
}

StatusTexts describeStatus(const protocol::StatusReading &reading) {
    StatusTexts texts;
    texts.frequency = formatFrequency(reading.frequencyMillihertz);
    texts.power = formatPower(reading.powerMicrowatts);
    texts.clockSource =
        reading.externalClock ? "External clock source" : "Internal 10 MHz clock source";
    texts.control = reading.frontPanelControl ? "Front panel-controlled" : "Software-controlled";
    texts.powerCorrection =
        reading.correctionActive ? "Power correction active" : "Power correction inactive";
    // The charge pump index is looked up only while the PLL is active; otherwise its value does
    // not matter.
    if (reading.pllActive) {
        texts.pll = "PLL active";
        texts.chargePump = "Charge pump current: " +
                           std::to_string(protocol::chargePumpMicroamps(reading.chargePumpIndex)) +
                           " uA";
    } else {
        texts.pll = "PLL inactive";
        texts.chargePump = "Charge pump current: ---";
    }
    texts.powerSupplyPresent = reading.powerSupplyAttached;
    texts.powerSupply = reading.powerSupplyAttached ? "" : "Attach power source";
    return texts;
}

// The caller keeps lastAckBit between reports. Starting from 0, the bits 1, 1, 0 give "OK", the
// empty text, "OK". Two flips between calls cancel out and go unnoticed.
std::string acknowledge(std::uint8_t &lastAckBit, bool ackBit) {
    // Stored as 0 or 1, so a lastAckBit that starts at another value matches neither and the first
    // report gives "OK".
    const std::uint8_t bit = ackBit ? 1 : 0;
    if (bit == lastAckBit) {
        return {};
    }
    lastAckBit = bit;
    return "OK";
}

} // namespace dds::status
