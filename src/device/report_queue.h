// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report_outlet.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace dds::device {

// The output reports of one check-out waiting for the writer, and the marks of whenWritten
// requests between them. When the device is slower than the UI, status polls and sweep
// points are coalesced (see protocol::WriteClass); commands always stay, in order. Not
// thread-safe: the session guards it.
class ReportQueue {
public:
    struct Item {
        enum class What { Report, WrittenMark };
        What what = What::Report;
        protocol::OutputReport report{};
        protocol::WriteClass kind = protocol::WriteClass::Command;
        std::uint64_t mark = 0; // WrittenMark only
    };

    void submit(const protocol::OutputReport &report, protocol::WriteClass kind);
    // Forgets every waiting report of that class.
    void dropPending(protocol::WriteClass kind);
    // A mark reached once everything queued before it has been written or dropped.
    void addWrittenMark(std::uint64_t mark);
    // Check-in: only commands are still worth sending.
    void retire();

    bool empty() const { return items_.empty(); }
    Item pop();
    // Drops every report; returns the marks that were waiting, in order.
    std::vector<std::uint64_t> clear();

    const std::deque<Item> &items() const { return items_; }

private:
    std::deque<Item> items_;
};

} // namespace dds::device
