#pragma once

#include "device/hid_backend.h"
#include "protocol/report.h"

#include <atomic>
#include <functional>
#include <thread>

namespace dds::device {

// How long one read waits for input: the longest a check-in waits for the reader to stop.
inline constexpr int ReaderPollMs = 25;

// Reads input reports on its own thread and hands each to the sink, which must not wait on
// the main thread. Ends when stopped or once the device is gone (a read fails).
class DeviceReader {
public:
    using Sink = std::function<void(const protocol::StatusReport &report)>;

    DeviceReader(HidConnection &connection, Sink sink);
    ~DeviceReader(); // stops the thread and waits for it
    DeviceReader(const DeviceReader &) = delete;
    DeviceReader &operator=(const DeviceReader &) = delete;

private:
    void run();

    HidConnection &connection_;
    Sink sink_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace dds::device
