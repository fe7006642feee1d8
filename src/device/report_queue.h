// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report_outlet.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace dds::device {

// The output reports of one check-out waiting for the writer, and the marks of whenWritten
// requests between them. When the device is slower than the UI, status polls and sweep
// points are coalesced (see protocol::WriteClass); commands always stay, in order. A command
// that is not written (its write failed, or it was dropped unsent) is told with the next mark
// reached, so that a lost command never passes for a written one. Not thread-safe: the
// session guards it.
class ReportQueue {
public:
    struct Item {
        enum class What { Report, WrittenMark };
        What what = What::Report;
        protocol::OutputReport report{};
        protocol::WriteClass kind = protocol::WriteClass::Command;
        std::uint64_t mark = 0; // WrittenMark only
    };

    // A mark reached, with the commands not written since the mark before it, in order.
    struct Reached {
        std::uint64_t mark = 0;
        std::vector<protocol::OutputReport> unwritten;
    };

    void submit(const protocol::OutputReport &report, protocol::WriteClass kind);
    // Forgets every waiting report of that class.
    void dropPending(protocol::WriteClass kind);
    // A mark reached once everything queued before it has been written or dropped.
    void addWrittenMark(std::uint64_t mark);
    // Check-in: only commands are still worth sending.
    void retire();

    bool empty() const { return items_.empty(); }
    // The front item; a mark comes with the commands not written before it.
    Item pop();
    // The writer could not write this popped item; a command is told with the next mark.
    void notWritten(const Item &item);
    // What the mark just popped tells.
    Reached reached(std::uint64_t mark);
    // The commands not written and not yet told: what an ended drain leaves behind.
    std::vector<protocol::OutputReport> takeUnwritten();
    // Commands an earlier check-out did not write, told first with this queue's next mark.
    void carryUnwritten(std::vector<protocol::OutputReport> earlier);
    // Drops every report; returns the marks that were waiting, in order, each with the
    // commands dropped before it.
    std::vector<Reached> clear();

    const std::deque<Item> &items() const { return items_; }

private:
    std::deque<Item> items_;
    std::vector<protocol::OutputReport> unwritten_; // since the last mark reached
};

} // namespace dds::device
