// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report_codec.h"

#include <cstdint>
#include <string>

namespace dds::status {

// The label texts one status report gives.
struct StatusTexts {
    std::string frequency;       // Label_info_freq, "%.7f MHz"
    std::string power;           // Label_info_power, "%.2f dBm"
    std::string clockSource;     // Label_info_clk_src
    std::string control;         // Label_info_control
    std::string pll;             // Label_info_PLL
    std::string chargePump;      // Label_info_char_pump
    std::string powerCorrection; // Label_info_power_corr
    std::string powerSupply;     // Label_device_power_check: empty or "Attach power source"
    bool powerSupplyPresent = false;
};

StatusTexts describeStatus(const protocol::StatusReading &reading);

// Formatting with the C runtime locale's decimal separator.
std::string formatFrequency(std::uint64_t millihertz);
// 0 µW has no value in dBm: shown as "--- dBm".
std::string formatPower(std::uint16_t microwatts);

// "OK" when the report's acknowledge bit differs from lastAckBit (which then takes it),
// the empty text otherwise.
std::string acknowledge(std::uint8_t &lastAckBit, bool ackBit);

} // namespace dds::status
