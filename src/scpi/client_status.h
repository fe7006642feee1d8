// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/error_queue.h"

#include <cstdint>

namespace dds::scpi {

// Bits of the standard event status register (*ESR?).
namespace event_status {
inline constexpr std::uint8_t OperationComplete = 0x01;
inline constexpr std::uint8_t QueryError = 0x04;
inline constexpr std::uint8_t DeviceError = 0x08;
inline constexpr std::uint8_t ExecutionError = 0x10;
inline constexpr std::uint8_t CommandError = 0x20;
} // namespace event_status

// Bits of the status byte (*STB?).
namespace status_byte {
inline constexpr std::uint8_t ErrorAvailable = 0x04;
inline constexpr std::uint8_t EventSummary = 0x20;
inline constexpr std::uint8_t RequestService = 0x40;
} // namespace status_byte

// What one client has of its own: its error queue and status registers.
struct ClientStatus {
    ErrorQueue errors;
    std::uint8_t eventStatus = 0;   // *ESR?, cleared when read
    std::uint8_t eventEnable = 0;   // *ESE
    std::uint8_t serviceEnable = 0; // *SRE
    // Set by a command error; the session reads and clears it after each unit.
    bool commandErrorRaised = false;

    // Queues the error and sets the event status bit of its class.
    void raise(Error error);
    std::uint8_t statusByte() const;
};

} // namespace dds::scpi
