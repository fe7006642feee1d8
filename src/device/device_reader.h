// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"
#include "protocol/report.h"

#include <atomic>
#include <functional>
#include <thread>

namespace dds::device {

// How long one read waits for input: the longest the reader takes to notice a stop.
inline constexpr int ReaderPollMs = 25;

// Reads input reports on its own thread and hands each to the sink, which must not wait on
// the main thread. Ends when stopped or once a read fails (the device is gone); a failure
// that was not asked for is told to failed().
class DeviceReader {
public:
    using Sink = std::function<void(const protocol::StatusReport &report)>;

    DeviceReader(HidConnection &connection, Sink sink, std::function<void()> failed);
    ~DeviceReader(); // stops the thread and waits for it
    DeviceReader(const DeviceReader &) = delete;
    DeviceReader &operator=(const DeviceReader &) = delete;

    // Asks the thread to end after the read under way; does not wait.
    void requestStop();

private:
    void run();

    HidConnection &connection_;
    Sink sink_;
    std::function<void()> failed_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace dds::device
