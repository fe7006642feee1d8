// SPDX-License-Identifier: MIT
#include "device/device_session.h"

#include "device/device_reader.h"
#include "device/report_queue.h"
#include "device/thread_census.h"
#include "device/writer_handle.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace dds::device {

struct DeviceSession::Shared {
    enum class Phase { Open, Retired, Abandoned };

    Shared(std::unique_ptr<HidConnection> opened, std::uint64_t checkOutTicket,
           std::shared_ptr<InboxPort> port, Trail before)
        : connection(std::move(opened)), ticket(checkOutTicket), inbox(std::move(port)),
          after(before), predecessor(before.lock()) {}

    void run();
    void waitForPredecessor();
    void postWritten(std::vector<ReportQueue::Reached> marks) const;
    void finish();

    // Declared before the reader, so it is closed only after the reader has ended.
    std::unique_ptr<HidConnection> connection;
    const std::uint64_t ticket;
    const std::shared_ptr<InboxPort> inbox;
    const Trail after;
    // Kept alive until the writer has taken what its drain did not write (writer only).
    std::shared_ptr<Shared> predecessor;
    std::atomic<bool> stopWaiting{false};

    std::mutex mutex;
    std::condition_variable wake; // the queue, the phase or `ended` changed
    ReportQueue queue;
    Phase phase = Phase::Open;
    std::chrono::steady_clock::time_point deadline{};
    std::unique_ptr<DeviceReader> reader;
    bool ended = false;
    std::atomic<int> writerTid{0};
};

// A WriterHandle's view of a session: the session's shared state, while it lasts.
struct WriterHandle::Target {
    std::weak_ptr<DeviceSession::Shared> shared;
};

bool WriterHandle::submit(const protocol::OutputReport &report, protocol::WriteClass kind) const {
    const std::shared_ptr<Target> target = target_.lock();
    const std::shared_ptr<DeviceSession::Shared> s = target ? target->shared.lock() : nullptr;
    if (!s)
        return false;
    {
        std::lock_guard lock(s->mutex);
        if (s->phase != DeviceSession::Shared::Phase::Open)
            return false;
        s->queue.submit(report, kind);
    }
    s->wake.notify_all();
    return true;
}

void WriterHandle::dropPending(protocol::WriteClass kind) const {
    const std::shared_ptr<Target> target = target_.lock();
    if (const auto s = target ? target->shared.lock() : nullptr) {
        std::lock_guard lock(s->mutex);
        s->queue.dropPending(kind);
    }
}

int WriterHandle::writerThreadId() const {
    const std::shared_ptr<Target> target = target_.lock();
    const auto s = target ? target->shared.lock() : nullptr;
    return s ? s->writerTid.load() : 0;
}

void DeviceSession::Shared::waitForPredecessor() {
    const std::shared_ptr<Shared> before = std::move(predecessor);
    if (!before)
        return;
    std::vector<protocol::OutputReport> undrained;
    {
        std::unique_lock lock(before->mutex);
        before->wake.wait(lock, [&] { return before->ended || stopWaiting.load(); });
        if (before->ended)
            undrained = before->queue.takeUnwritten();
    }
    // Told with this check-out's first mark, so that they are not lost between the two.
    if (!undrained.empty()) {
        std::lock_guard lock(mutex);
        queue.carryUnwritten(std::move(undrained));
    }
}

void DeviceSession::Shared::postWritten(std::vector<ReportQueue::Reached> marks) const {
    for (ReportQueue::Reached &reached : marks)
        inbox->post({ThreadNote::Kind::Written, reached.mark, {}, std::move(reached.unwritten)});
}

void DeviceSession::Shared::run() {
    writerTid = static_cast<int>(::syscall(SYS_gettid));
    waitForPredecessor();
    for (;;) {
        ReportQueue::Item next;
        ReportQueue::Reached reached;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return !queue.empty() || phase != Phase::Open; });
            const bool late =
                phase == Phase::Retired && std::chrono::steady_clock::now() >= deadline;
            if (phase == Phase::Abandoned || late) {
                postWritten(queue.clear());
                break;
            }
            if (queue.empty())
                break; // retired and drained
            next = queue.pop();
            if (next.what == ReportQueue::Item::What::WrittenMark)
                reached = queue.reached(next.mark);
        }
        if (next.what == ReportQueue::Item::What::WrittenMark) {
            postWritten({std::move(reached)});
            continue;
        }
        // Only this thread writes, so reports go out one at a time in queue order.
        if (connection->write(next.report.data(), next.report.size()) >= 0)
            continue;
        // A failed write is dropped, never tried again: it is told with the next mark. While
        // checked out the next report may fare better; once checked in, the device is most
        // likely gone, and a drain must not linger on it.
        std::lock_guard lock(mutex);
        queue.notWritten(next);
        if (phase != Phase::Open) {
            postWritten(queue.clear());
            break;
        }
    }
    finish();
}

void DeviceSession::Shared::finish() {
    std::unique_ptr<DeviceReader> lastReader;
    {
        std::lock_guard lock(mutex);
        lastReader = std::move(reader);
    }
    lastReader.reset(); // stopped at the retirement; ends within one read
    connection.reset();
    {
        std::lock_guard lock(mutex);
        ended = true;
        // Marks added between the last look at the queue and now; posted under the lock so
        // that a mark added once `ended` is seen is told after them.
        postWritten(queue.clear());
    }
    wake.notify_all();
    inbox->post({ThreadNote::Kind::SessionEnded, ticket});
    --runningDeviceThreads;
}

DeviceSession::DeviceSession(std::unique_ptr<HidConnection> connection, std::uint64_t ticket,
                             std::shared_ptr<InboxPort> inbox, Trail after)
    : ticket_(ticket), shared_(std::make_shared<Shared>(std::move(connection), ticket,
                                                        std::move(inbox), std::move(after))),
      handleTarget_(std::make_shared<WriterHandle::Target>(WriterHandle::Target{shared_})) {
    ++runningDeviceThreads;
    writer_ = std::thread([shared = shared_] { shared->run(); });
}

DeviceSession::~DeviceSession() {
    if (!writer_.joinable())
        return;
    abandon();
    writer_.join();
}

WriterHandle DeviceSession::writerHandle() const {
    return WriterHandle(handleTarget_);
}

DeviceSession::Trail DeviceSession::trail() const {
    return shared_;
}

void DeviceSession::startReader() {
    Shared &s = *shared_;
    std::lock_guard lock(s.mutex);
    if (s.reader || s.phase != Shared::Phase::Open)
        return;
    const std::shared_ptr<InboxPort> &inbox = s.inbox;
    const std::uint64_t id = s.ticket;
    s.reader = std::make_unique<DeviceReader>(
        *s.connection,
        [inbox, id](const protocol::StatusReport &report) {
            inbox->post({ThreadNote::Kind::Report, id, report});
        },
        [inbox, id] {
            inbox->post({ThreadNote::Kind::ReadFailed, id});
        });
}

bool DeviceSession::submit(const protocol::OutputReport &report, protocol::WriteClass kind) {
    Shared &s = *shared_;
    {
        std::lock_guard lock(s.mutex);
        if (s.phase != Shared::Phase::Open)
            return false;
        s.queue.submit(report, kind);
    }
    s.wake.notify_all();
    return true;
}

std::vector<protocol::OutputReport> DeviceSession::takeUnwritten() {
    std::lock_guard lock(shared_->mutex);
    return shared_->queue.takeUnwritten();
}

void DeviceSession::carryUnwritten(std::vector<protocol::OutputReport> earlier) {
    std::lock_guard lock(shared_->mutex);
    shared_->queue.carryUnwritten(std::move(earlier));
}

void DeviceSession::dropPending(protocol::WriteClass kind) {
    std::lock_guard lock(shared_->mutex);
    shared_->queue.dropPending(kind);
}

bool DeviceSession::addWrittenMark(const Trail &trail, std::uint64_t mark) {
    const std::shared_ptr<Shared> s = trail.lock();
    if (!s)
        return false;
    {
        std::lock_guard lock(s->mutex);
        if (s->ended) {
            // Nothing left to write: told at once, with what the drain could not write.
            s->postWritten({s->queue.reached(mark)});
            return true;
        }
        s->queue.addWrittenMark(mark);
    }
    s->wake.notify_all();
    return true;
}

void DeviceSession::retire() {
    handleTarget_.reset();
    Shared &s = *shared_;
    {
        std::lock_guard lock(s.mutex);
        if (s.phase != Shared::Phase::Open)
            return;
        s.phase = Shared::Phase::Retired;
        deadline_ = s.deadline = std::chrono::steady_clock::now() + DrainDeadline;
        s.queue.retire();
        if (s.reader)
            s.reader->requestStop();
    }
    s.wake.notify_all();
}

void DeviceSession::abandon() {
    handleTarget_.reset();
    Shared &s = *shared_;
    {
        std::lock_guard lock(s.mutex);
        s.phase = Shared::Phase::Abandoned;
        if (s.reader)
            s.reader->requestStop();
    }
    s.wake.notify_all();
    // A writer still waiting for an earlier drain of the device stops waiting.
    s.stopWaiting = true;
    if (const std::shared_ptr<Shared> before = s.after.lock()) {
        std::lock_guard lock(before->mutex);
        before->wake.notify_all();
    }
}

bool DeviceSession::waitEnded(std::chrono::steady_clock::time_point until) {
    Shared &s = *shared_;
    std::unique_lock lock(s.mutex);
    return s.wake.wait_until(lock, until, [&] { return s.ended; });
}

void DeviceSession::detach() {
    if (writer_.joinable())
        writer_.detach();
}

} // namespace dds::device
