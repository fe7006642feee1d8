// SPDX-License-Identifier: MIT
#include "scpi/instrument_status.h"

#include <utility>

namespace dds::scpi {

namespace {

// Turns raised errors into event status bits and derives the status byte from the queue and
// registers on each call. Codes are classed by their hundreds: -222 is an execution error, and 0
// sets no bit.
std::uint8_t eventBitOf(int code) {
    if (code <= -100 && code > -200)
        return event_status::CommandError;
    if (code <= -200 && code > -300)
        return event_status::ExecutionError;
    if (code <= -300 && code > -400)
        return event_status::DeviceError;
    if (code <= -400 && code > -500)
        return event_status::QueryError;
    return 0;
}

} // namespace

void InstrumentStatus::raise(Error error) {
    eventStatus |= eventBitOf(error.code);
    errors.push(std::move(error));
}

void InstrumentStatus::clear() {
    errors.clear();
    eventStatus = 0;
}

std::uint8_t InstrumentStatus::statusByte() const {
    std::uint8_t byte = 0;
    if (errors.size() > 0)
        byte |= status_byte::ErrorAvailable;
    if (eventStatus & eventEnable)
        byte |= status_byte::EventSummary;
    // With an empty queue and eventStatus, eventEnable and serviceEnable all 0x20, the byte is
    // 0x20 | 0x40 = 0x60.
    if (byte & serviceEnable & ~status_byte::RequestService)
        byte |= status_byte::RequestService;
    return byte;
}

} // namespace dds::scpi
