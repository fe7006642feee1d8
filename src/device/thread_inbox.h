// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace dds::device {

// What the reader and writer threads tell the main thread.
struct ThreadNote {
    enum class Kind {
        Report,       // id: the check-out the report was read under
        ReadFailed,   // id: the check-out whose reader ended on a failed read
        Written,      // id: a whenWritten request whose reports are all written or dropped
        SessionEnded, // id: the check-out whose threads have ended and whose device is closed
    };
    Kind kind;
    std::uint64_t id;
    protocol::StatusReport report{}; // Report only
    // Written only: the commands not written since the request before it, in order.
    std::vector<protocol::OutputReport> unwritten{};
};

// The threads' end of a ThreadInbox. Shared: a thread that outlives the inbox (a drain
// still finishing as the program ends) posts into a port that nobody reads any more.
// Notes are plain data, so no Qt object and no caller's function ever crosses threads.
class InboxPort {
public:
    // Reports waiting for the main thread beyond this are dropped, oldest first: a stalled
    // main thread must not let a chatty device grow memory without bound. Other notes are
    // never dropped.
    static constexpr std::size_t ReportCapacity = 256;

    InboxPort();
    ~InboxPort();
    InboxPort(const InboxPort &) = delete;
    InboxPort &operator=(const InboxPort &) = delete;

    // Any thread; never waits on the main thread.
    void post(const ThreadNote &note);

private:
    friend class ThreadInbox;
    void kick();
    // One note, or none when none waits; re-arms the wake-up when more wait.
    std::optional<ThreadNote> take();

    int eventFd_ = -1;
    std::mutex mutex_;
    std::deque<ThreadNote> notes_;
    std::size_t reports_ = 0;
};

// Carries notes from the device threads to the Qt main thread without waiting on it: a
// mutex-guarded queue plus an eventfd watched by a QSocketNotifier, so the synchronisation
// is visible to ThreadSanitizer.
class ThreadInbox {
public:
    using Deliver = std::function<void(const ThreadNote &note)>;

    // deliver runs on the main thread, once for each posted note, in posting order.
    explicit ThreadInbox(Deliver deliver);
    ~ThreadInbox();
    ThreadInbox(const ThreadInbox &) = delete;
    ThreadInbox &operator=(const ThreadInbox &) = delete;

    const std::shared_ptr<InboxPort> &port() const { return port_; }

private:
    void onReadable();

    Deliver deliver_;
    std::shared_ptr<InboxPort> port_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace dds::device
