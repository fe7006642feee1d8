#pragma once

#include "protocol/report.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace dds::device {

// Carries input reports from the reader threads to the Qt main thread without waiting on
// it. The hand-over is a mutex-guarded queue plus an eventfd watched by a QSocketNotifier,
// so no Qt object crosses threads and the synchronisation is visible to ThreadSanitizer.
class ReportInbox {
public:
    struct Entry {
        std::uint64_t ticket; // the check-out the report was read under
        protocol::StatusReport report;
    };
    using Deliver = std::function<void(const Entry &entry)>;

    // Entries waiting for the main thread beyond this are dropped, oldest first: a stalled
    // main thread must not let a chatty device grow memory without bound.
    static constexpr std::size_t Capacity = 256;

    // deliver runs on the main thread, once for each posted entry, in posting order.
    explicit ReportInbox(Deliver deliver);
    ~ReportInbox();
    ReportInbox(const ReportInbox &) = delete;
    ReportInbox &operator=(const ReportInbox &) = delete;

    // Any thread; never waits on the main thread.
    void post(std::uint64_t ticket, const protocol::StatusReport &report);

private:
    void kick();
    void onReadable();

    Deliver deliver_;
    int eventFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::mutex mutex_;
    std::deque<Entry> entries_;
};

} // namespace dds::device
