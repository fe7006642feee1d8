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

// The error queue and the status registers. IEEE 488.2 gives them to the instrument, not to
// a connection: one per server, shared by its clients, so an error a one-shot client caused
// is still there for the next connection to read (as LAN instruments keep it).
struct InstrumentStatus {
    ErrorQueue errors;
    std::uint8_t eventStatus = 0;   // *ESR?, cleared when read
    std::uint8_t eventEnable = 0;   // *ESE
    std::uint8_t serviceEnable = 0; // *SRE

    // Queues the error and sets the event status bit of its class.
    void raise(Error error);
    // *CLS: the queue and the event status register; the enable registers stay.
    void clear();
    std::uint8_t statusByte() const;
};

} // namespace dds::scpi
