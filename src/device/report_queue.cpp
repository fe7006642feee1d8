// SPDX-License-Identifier: MIT
#include "device/report_queue.h"

#include <algorithm>
#include <utility>

namespace dds::device {

namespace {

using protocol::WriteClass;

// Keeps reports and written marks in one line, and collects the commands that were not written
// until someone takes them. Since a mark waits its turn among the reports, popping it means that
// everything submitted before it has left the queue. reached() then gives that mark the commands
// notWritten() has gathered so far.
bool isReportOf(const ReportQueue::Item &item, WriteClass kind) {
    return item.what == ReportQueue::Item::What::Report && item.kind == kind;
}

} // namespace

void ReportQueue::submit(const protocol::OutputReport &report, WriteClass kind) {
    const auto waiting = std::find_if(items_.begin(), items_.end(),
                                      [kind](const Item &item) { return isReportOf(item, kind); });
    switch (kind) {
    case WriteClass::Command:
        // Commands are never merged, even when equal.
        break;
    case WriteClass::StatusPoll:
        if (waiting != items_.end())
            return; // the waiting poll asks the same question
        break;
    case WriteClass::SweepPoint:
        // Only the newest point is worth sending; it goes to the back so that what is sent
        // keeps the order in which it was issued.
        if (waiting != items_.end())
            items_.erase(waiting);
        break;
    }
    // With point A and command C waiting, a new point B leaves C, B.
    items_.push_back({Item::What::Report, report, kind, 0});
}

void ReportQueue::dropPending(WriteClass kind) {
    std::erase_if(items_, [kind](const Item &item) { return isReportOf(item, kind); });
}

void ReportQueue::addWrittenMark(std::uint64_t mark) {
    // The Command class is only a filler: isReportOf() checks what first, so dropPending() never
    // removes a mark.
    items_.push_back({Item::What::WrittenMark, {}, WriteClass::Command, mark});
}

void ReportQueue::retire() {
    // Commands and marks stay queued, to be drained in order.
    dropPending(WriteClass::StatusPoll);
    dropPending(WriteClass::SweepPoint);
}

ReportQueue::Item ReportQueue::pop() {
    // The queue must not be empty: front() would be undefined.
    Item front = items_.front();
    items_.pop_front();
    return front;
}

void ReportQueue::notWritten(const Item &item) {
    if (isReportOf(item, WriteClass::Command))
        unwritten_.push_back(item.report);
}

ReportQueue::Reached ReportQueue::reached(std::uint64_t mark) {
    return {mark, takeUnwritten()};
}

std::vector<protocol::OutputReport> ReportQueue::takeUnwritten() {
    // Leaves the list empty, so each command is told once.
    return std::exchange(unwritten_, {});
}

void ReportQueue::carryUnwritten(std::vector<protocol::OutputReport> earlier) {
    // Earlier commands go in front, keeping the order of issue.
    earlier.insert(earlier.end(), unwritten_.begin(), unwritten_.end());
    unwritten_ = std::move(earlier);
}

std::vector<ReportQueue::Reached> ReportQueue::clear() {
    std::vector<Reached> marks;
    // With C1, mark 5, C2 queued, mark 5 is told of C1 and whatever was gathered before, while C2
    // stays in unwritten_ for the next taker.
    for (const Item &item : items_) {
        if (item.what == Item::What::WrittenMark)
            marks.push_back(reached(item.mark));
        else
            notWritten(item);
    }
    items_.clear();
    return marks;
}

} // namespace dds::device
