#pragma once

#include "device/report.h"

#include <cstddef>
#include <cstdint>

// Where the generator finds each field of a report: the device side of the layouts that
// the codec writes.
namespace dds::sim::wire {

inline constexpr std::size_t CommandOffset = 1;

// General layout of an output report.
inline constexpr std::size_t OutputFrequencyOffset = 2;
inline constexpr std::size_t OutputPowerOffset = 7;
// A status report has no command byte, so its fields start one byte earlier.
inline constexpr std::size_t StatusFrequencyOffset = 1;
inline constexpr std::size_t StatusPowerOffset = 6;
inline constexpr std::size_t StatusFlagsOffset = 8;
inline constexpr std::size_t FrequencyBytes = 5;
inline constexpr std::size_t PowerBytes = 2;

// Configuration report. The control mode shares byte 1 with the command code.
inline constexpr std::uint8_t ControlModeApply = 0x20;
inline constexpr std::uint8_t ControlModeFrontPanel = 0x40;
inline constexpr std::size_t ClockSourceOffset = 2;
inline constexpr std::size_t PllOffset = 3;
inline constexpr std::size_t CorrectionStateOffset = 4;
inline constexpr std::size_t SampleClockOffset = 5;
// Every setting but the control mode has its apply bit at bit 0 of its byte; the one-bit
// settings sit right above it.
inline constexpr std::uint8_t ApplyBit = 0x01;
inline constexpr std::uint8_t SettingBit = 0x02;
inline constexpr int PllMultiplierShift = 1;
inline constexpr std::uint8_t PllMultiplierMask = 0x0F;
inline constexpr int ChargePumpShift = 5;
inline constexpr std::uint8_t ChargePumpMask = 0x03;

} // namespace dds::sim::wire
