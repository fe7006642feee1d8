/*
 * Queues output reports and writes them to one connection from a thread that starts in the
 * constructor and is joined in the destructor. submit() and the destructor change the queue and
 * stopping_ under mutex_, then wake run(), which takes one report at a time from the front. The
 * write itself holds only ioMutex_, shared with writeNow(), so a slow device holds up neither
 * submit() nor dropPending().
 */
#include "device/report_writer.h"

#include "device/thread_census.h"

#include <algorithm>

namespace dds::device {

ReportWriter::ReportWriter(HidConnection &connection) : connection_(connection) {
    ++runningDeviceThreads;
    thread_ = std::thread([this] { run(); });
}

ReportWriter::~ReportWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_one();
    thread_.join();
}

void ReportWriter::submit(const protocol::OutputReport &report, protocol::WriteClass kind) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        // The first match is enough, since at most one poll and one sweep point wait at a time.
        // With sweep point A and then a command waiting, submitting sweep point B leaves the
        // command, then B.
        const auto waiting = std::find_if(queue_.begin(), queue_.end(),
                                          [kind](const Pending &p) { return p.kind == kind; });
        switch (kind) {
        case protocol::WriteClass::Command:
            queue_.push_back({report, kind});
            break;
        case protocol::WriteClass::StatusPoll:
            if (waiting != queue_.end())
                return; // the waiting poll asks the same question
            queue_.push_back({report, kind});
            break;
        case protocol::WriteClass::SweepPoint:
            // Only the newest point is worth sending; it goes to the back so that what is
            // sent keeps the order in which it was issued.
            if (waiting != queue_.end())
                queue_.erase(waiting);
            queue_.push_back({report, kind});
            break;
        }
    }
    wake_.notify_one();
}

void ReportWriter::dropPending(protocol::WriteClass kind) {
    std::lock_guard lock(mutex_);
    std::erase_if(queue_, [kind](const Pending &p) { return p.kind == kind; });
}

int ReportWriter::writeNow(const std::uint8_t *data, std::size_t length) {
    std::lock_guard io(ioMutex_);
    return connection_.write(data, length);
}

void ReportWriter::run() {
    for (;;) {
        Pending next;
        {
            std::unique_lock lock(mutex_);
            // The condition also catches a report or a stop that came before the wait began.
            // stopping_ is tested before the queue is touched, so no further report is taken once
            // it is set.
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                break;
            next = queue_.front();
            queue_.pop_front();
        }
        std::lock_guard io(ioMutex_);
        connection_.write(next.report.data(), next.report.size());
    }
    --runningDeviceThreads;
}

} // namespace dds::device
