#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dds::device {

inline constexpr std::size_t ReportSize = 9;

// Byte 0 is the report number, always 0; bytes 1..8 are the payload.
using OutputReport = std::array<std::uint8_t, ReportSize>;
using StatusReport = std::array<std::uint8_t, ReportSize>;

// Command codes (byte 1 of an output report).
inline constexpr std::uint8_t CMD_STATUS = 0;
inline constexpr std::uint8_t CMD_CONFIG = 18;
inline constexpr std::uint8_t CMD_OUTPUT = 32;
inline constexpr std::uint8_t CMD_PRESET = 32;     // preset n (1..4) is CMD_PRESET + n
inline constexpr std::uint8_t CMD_CORRECTION = 37; // point k (0..12) is CMD_CORRECTION + k

inline constexpr int PresetCount = 4;
inline constexpr int CorrectionPointCount = 13;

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

} // namespace dds::device
