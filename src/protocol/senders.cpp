// SPDX-License-Identifier: MIT
#include "protocol/senders.h"

#include "protocol/report_codec.h"

namespace dds::protocol {

// Hands each report to the outlet of the device held at that moment, looked up afresh on each
// call; without an outlet or a lookup function, nothing is queued and submit() returns false.
ReportOutlet *Senders::held() const {
    return held_ ? held_() : nullptr;
}

bool Senders::submit(const OutputReport &report, WriteClass kind) {
    ReportOutlet *outlet = held();
    if (outlet == nullptr) {
        return false;
    }
    outlet->submit(report, kind);
    return true;
}

bool Senders::sendStatusRequest() {
    return submit(encodeCommand(CMD_STATUS, 0, 0), WriteClass::StatusPoll);
}

void Senders::dropPendingSweepPoints() {
    if (ReportOutlet *outlet = held()) {
        outlet->dropPending(WriteClass::SweepPoint);
    }
}

} // namespace dds::protocol
