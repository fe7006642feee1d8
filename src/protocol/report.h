// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dds::protocol {

inline constexpr std::size_t ReportSize = 9;

// Byte 0 is the report number, always 0; bytes 1..8 are the payload.
using Report = std::array<std::uint8_t, ReportSize>;
using OutputReport = Report;
using StatusReport = Report;

// Command codes (byte 1 of an output report).
inline constexpr std::uint8_t CMD_STATUS = 0;
inline constexpr std::uint8_t CMD_CONFIG = 18;
inline constexpr std::uint8_t CMD_OUTPUT = 32;
inline constexpr std::uint8_t CMD_PRESET = 32;     // preset n (1..4) is CMD_PRESET + n
inline constexpr std::uint8_t CMD_CORRECTION = 37; // point k (0..12) is CMD_CORRECTION + k

inline constexpr int PresetCount = 4;
inline constexpr int CorrectionPointCount = 13;

// Where each field sits in a report. Multi-byte fields are little-endian.
namespace layout {
inline constexpr std::size_t CodeOffset = 1;

// Reports that carry a frequency and/or a power value.
inline constexpr std::size_t OutputFrequencyOffset = 2;
inline constexpr std::size_t OutputPowerOffset = 7;
// A status report has no command byte, so its fields start one byte earlier.
inline constexpr std::size_t StatusFrequencyOffset = 1;
inline constexpr std::size_t StatusPowerOffset = 6;
inline constexpr std::size_t StatusFlagsOffset = 8;
inline constexpr std::size_t FrequencyBytes = 5;
inline constexpr std::size_t PowerBytes = 2;

// Configuration reports. The control mode shares byte 1 with the command code.
inline constexpr int ControlApplyShift = 5;
inline constexpr int ControlModeShift = 6;
inline constexpr std::uint8_t ControlApplyBit = 1U << ControlApplyShift;
inline constexpr std::uint8_t ControlFrontPanelBit = 1U << ControlModeShift;
inline constexpr std::size_t ClockSourceOffset = 2;
inline constexpr std::size_t PllOffset = 3;
inline constexpr std::size_t CorrectionStateOffset = 4;
inline constexpr std::size_t SampleClockOffset = 5;
// Every other setting has its apply bit at bit 0 of its byte and sits right above it.
inline constexpr std::uint8_t ApplyBit = 0x01;
inline constexpr int SettingShift = 1;
inline constexpr std::uint8_t SettingBit = 1U << SettingShift;
inline constexpr int PllMultiplierShift = SettingShift;
inline constexpr std::uint8_t PllMultiplierMask = 0x0F;
inline constexpr int ChargePumpShift = 5;
inline constexpr std::uint8_t ChargePumpMask = 0x03;
} // namespace layout

// Status flag bits (byte 8 of a status report).
namespace status_flag {
inline constexpr std::uint8_t ExternalClock = 0x01;
inline constexpr std::uint8_t PowerSupply = 0x02;
inline constexpr std::uint8_t Ack = 0x04;
inline constexpr std::uint8_t FrontPanel = 0x08;
inline constexpr std::uint8_t PllActive = 0x10;
inline constexpr std::uint8_t ChargePumpMask = 0x60;
inline constexpr int ChargePumpShift = 5;
inline constexpr std::uint8_t CorrectionActive = 0x80;
} // namespace status_flag

// Identity of the generator on the USB bus.
inline constexpr std::uint16_t GeneratorVendorId = 0x16C0;
inline constexpr std::uint16_t GeneratorProductId = 0x05DF;

} // namespace dds::protocol
