// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report.h"

namespace dds::protocol {

// How the writer may treat a queued report when the device cannot keep up.
enum class WriteClass {
    Command,    // always sent, in order
    StatusPoll, // at most one waits; a newer poll is dropped while one is pending
    SweepPoint, // at most one waits; a newer point replaces an unsent one
};

// Where the senders put their reports: the held device's writer.
class ReportOutlet {
public:
    virtual ~ReportOutlet() = default;
    // Queues the report; never waits on the device.
    virtual void submit(const OutputReport &report, WriteClass kind) = 0;
    // Forgets every queued, unsent report of that class.
    virtual void dropPending(WriteClass kind) = 0;
};

} // namespace dds::protocol
