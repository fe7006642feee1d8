// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report_outlet.h"

#include <functional>
#include <utility>

namespace dds::protocol {

// The only writers of output reports. Each asks for the held device first and returns
// false, sending nothing, when none is held; true otherwise, whatever the write later
// reports.
class Senders {
public:
    using HeldDevice = std::function<ReportOutlet *()>;
    explicit Senders(HeldDevice held) : held_(std::move(held)) {}

    // A report built elsewhere (a page's result).
    bool submit(const OutputReport &report, WriteClass kind = WriteClass::Command);

    // Status request: nine zero bytes.
    bool sendStatusRequest();
    // Forgets sweep points not yet written (a stopped sweep sends nothing more).
    void dropPendingSweepPoints();

private:
    // Asked on every call: the device held a moment ago may be gone.
    ReportOutlet *held() const;
    HeldDevice held_;
};

} // namespace dds::protocol
