#pragma once

#include "device/hid_backend.h"
#include "protocol/report_outlet.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace dds::device {

// Sends a checked-out device's output reports on its own thread, so the UI never waits on
// the device. When the device is slower than the UI, status polls and sweep points are
// coalesced (see protocol::WriteClass); commands always go out, in order. Failed writes are dropped.
class ReportWriter {
public:
    explicit ReportWriter(HidConnection &connection);
    // Drops what is queued, lets the write in progress finish and waits for the thread.
    ~ReportWriter();
    ReportWriter(const ReportWriter &) = delete;
    ReportWriter &operator=(const ReportWriter &) = delete;

    void submit(const protocol::OutputReport &report, protocol::WriteClass kind);
    void dropPending(protocol::WriteClass kind);

    // Writes at once on the calling thread, never interleaved with a queued write.
    int writeNow(const std::uint8_t *data, std::size_t length);

private:
    struct Pending {
        protocol::OutputReport report;
        protocol::WriteClass kind;
    };

    void run();

    HidConnection &connection_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> queue_;
    bool stopping_ = false;
    std::mutex ioMutex_; // one write at a time on the connection
    std::thread thread_;
};

} // namespace dds::device
