// SPDX-License-Identifier: MIT
#include "protocol/senders.h"

#include "protocol/report_codec.h"

namespace dds::protocol {

// The held device is asked for first: with none held no report is even built.
template <typename Encode> bool Senders::send(WriteClass kind, Encode encode) {
    ReportOutlet *outlet = held_ ? held_() : nullptr;
    if (outlet == nullptr) {
        return false;
    }
    outlet->submit(encode(), kind);
    return true;
}

bool Senders::SendCommand(std::uint8_t code, std::int64_t frequency, std::int32_t power,
                          WriteClass kind) {
    return send(kind, [&] { return encodeCommand(code, frequency, power); });
}

bool Senders::SendControlMode(std::uint8_t mode, std::uint8_t apply) {
    return send(WriteClass::Command, [&] { return encodeControlMode(mode, apply); });
}

bool Senders::SendClockSource(std::uint8_t source, std::uint8_t apply) {
    return send(WriteClass::Command, [&] { return encodeClockSource(source, apply); });
}

bool Senders::SendPllConfig(std::uint8_t pumpIndex, std::uint8_t multiplier, std::uint8_t apply) {
    return send(WriteClass::Command, [&] { return encodePllConfig(pumpIndex, multiplier, apply); });
}

bool Senders::SendCorrectionState(std::uint8_t state, std::uint8_t apply) {
    return send(WriteClass::Command, [&] { return encodeCorrectionState(state, apply); });
}

bool Senders::SendSampleClock(std::uint8_t index, std::uint8_t apply) {
    return send(WriteClass::Command, [&] { return encodeSampleClock(index, apply); });
}

bool Senders::submit(const OutputReport &report, WriteClass kind) {
    return send(kind, [&] { return report; });
}

bool Senders::sendStatusRequest() {
    return SendCommand(CMD_STATUS, 0, 0, WriteClass::StatusPoll);
}

void Senders::dropPendingSweepPoints() {
    if (ReportOutlet *outlet = held_ ? held_() : nullptr) {
        outlet->dropPending(WriteClass::SweepPoint);
    }
}

} // namespace dds::protocol
