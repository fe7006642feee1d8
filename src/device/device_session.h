// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"
#include "device/thread_inbox.h"
#include "device/writer_handle.h"
#include "protocol/report_outlet.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace dds::device {

// How long a check-in lets the commands already issued go on being written. A 14-report
// Set at 8 ms a write needs about 120 ms; what is left after this is dropped.
inline constexpr std::chrono::milliseconds DrainDeadline{300};
// Beyond the deadline, time for the write under way and the reader's last read to end
// before the controller's destruction stops waiting for a drain.
inline constexpr std::chrono::milliseconds DrainGrace{100};

// One check-out of a device: its open connection, the writer thread that sends submitted
// reports in order, and the reader thread once started. Main thread only, but its threads
// may outlive it (see detach()).
//
// Check-in retires it without waiting: the reader stops, status polls and sweep points still
// queued are dropped, and the writer goes on with the commands already issued until they are
// written, a write fails (the device is gone: the rest is dropped, nothing is retried) or the
// drain deadline passes; then it closes the connection on its own thread and posts
// SessionEnded. A later check-out of the same device is given this session's trail, and its
// writer waits for this drain to end before it writes: what is issued after a check-out never
// overtakes what was issued before the check-in.
class DeviceSession {
public:
    struct Shared;
    using Trail = std::weak_ptr<Shared>;

    DeviceSession(std::unique_ptr<HidConnection> connection, std::uint64_t ticket,
                  std::shared_ptr<InboxPort> inbox, Trail after);
    // Abandons the session and waits for its threads, unless they ended or were detached.
    ~DeviceSession();
    DeviceSession(const DeviceSession &) = delete;
    DeviceSession &operator=(const DeviceSession &) = delete;

    std::uint64_t ticket() const { return ticket_; }
    Trail trail() const;
    std::chrono::steady_clock::time_point deadline() const { return deadline_; }

    // Starts the reader if it is not running; posts Report and ReadFailed notes.
    void startReader();
    // The writer queue for another thread; it goes quiet at the retirement.
    WriterHandle writerHandle() const;
    // Queue for the writer; false once retired.
    bool submit(const protocol::OutputReport &report, protocol::WriteClass kind);
    void dropPending(protocol::WriteClass kind);
    // Posts Written(mark) once every report submitted so far is written or dropped, at once
    // when the session has ended. False, with nothing posted, when the session behind the
    // trail is gone (or never was).
    static bool addWrittenMark(const Trail &trail, std::uint64_t mark);
    // The commands this ended session did not write and no mark has told yet.
    std::vector<protocol::OutputReport> takeUnwritten();
    // Commands an earlier check-out did not write, told with this session's first mark.
    void carryUnwritten(std::vector<protocol::OutputReport> earlier);

    // Check-in: starts the drain; never waits.
    void retire();
    // Drops everything still queued; the threads end after the write and read under way.
    void abandon();
    // Waits until the threads have ended (true) or until the time (false).
    bool waitEnded(std::chrono::steady_clock::time_point until);
    // Lets a session that has not ended finish on its own; it closes its connection itself.
    void detach();

private:
    std::uint64_t ticket_;
    std::chrono::steady_clock::time_point deadline_{};
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<WriterHandle::Target> handleTarget_;
    std::thread writer_;
};

} // namespace dds::device
