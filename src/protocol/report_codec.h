// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report.h"

#include <cstddef>
#include <cstdint>

namespace dds::protocol {

// Unsigned little-endian fields of a report (frequency: 5 bytes, power: 2 bytes).
std::uint64_t readLittleEndian(const Report &report, std::size_t offset, std::size_t bytes);
void writeLittleEndian(Report &report, std::size_t offset, std::size_t bytes, std::uint64_t value);

// General layout: code in byte 1, frequency bits 0..39 in bytes 2..6, power bits 0..15 in
// bytes 7..8. Higher bits are dropped.
OutputReport encodeCommand(std::uint8_t code, std::int64_t frequency, std::int32_t power);

// Configuration reports: one setting with its apply bit, computed in 8 bits as on the wire.
OutputReport encodeControlMode(std::uint8_t mode, std::uint8_t apply);
OutputReport encodeClockSource(std::uint8_t source, std::uint8_t apply);
OutputReport encodePllConfig(std::uint8_t pumpIndex, std::uint8_t multiplier, std::uint8_t apply);
OutputReport encodeCorrectionState(std::uint8_t state, std::uint8_t apply);
OutputReport encodeSampleClock(std::uint8_t index, std::uint8_t apply);

// What a status report says.
struct StatusReading {
    std::uint64_t frequencyMillihertz = 0; // 40 bits
    std::uint16_t powerMicrowatts = 0;
    bool externalClock = false;
    bool powerSupplyAttached = false;
    bool ackBit = false;
    bool frontPanelControl = false;
    bool pllActive = false;
    std::uint8_t chargePumpIndex = 0; // 0..3: 75, 100, 125, 150 µA
    bool correctionActive = false;
};

StatusReading decodeStatus(const StatusReport &report);

} // namespace dds::protocol
