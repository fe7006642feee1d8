// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report_outlet.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace dds::protocol {

// The only writers of output reports. Each asks for the held device first and returns
// false, building and sending nothing, when none is held; true otherwise, whatever the
// write later reports.
class Senders {
public:
    using HeldDevice = std::function<ReportOutlet *()>;
    explicit Senders(HeldDevice held) : held_(std::move(held)) {}

    bool SendCommand(std::uint8_t code, std::int64_t frequency, std::int32_t power,
                     WriteClass kind = WriteClass::Command);
    bool SendControlMode(std::uint8_t mode, std::uint8_t apply);
    bool SendClockSource(std::uint8_t source, std::uint8_t apply);
    bool SendPllConfig(std::uint8_t pumpIndex, std::uint8_t multiplier, std::uint8_t apply);
    bool SendCorrectionState(std::uint8_t state, std::uint8_t apply);
    bool SendSampleClock(std::uint8_t index, std::uint8_t apply);
    // A report built elsewhere (a page's result), under the same rule as the others.
    bool submit(const OutputReport &report, WriteClass kind = WriteClass::Command);

    // Status request: nine zero bytes.
    bool sendStatusRequest();
    // Forgets sweep points not yet written (a stopped sweep sends nothing more).
    void dropPendingSweepPoints();

private:
    // Asks for the held device, then builds the report with encode() and queues it.
    template <typename Encode> bool send(WriteClass kind, Encode encode);
    HeldDevice held_;
};

} // namespace dds::protocol
