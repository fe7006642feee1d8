// SPDX-License-Identifier: MIT
#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace dds::device {

// Turns the burst of hot-plug events of one arrival or removal into one change, raised once
// the events have been quiet for a short window. Main thread only.
class ChangeCoalescer {
public:
    static constexpr std::chrono::milliseconds DefaultWindow{150};
    // A device that never stops flapping still gets its change raised this long after the
    // first event of the burst.
    static constexpr std::chrono::milliseconds LongestBurst{1000};
    // After an arrival seen on the kernel's own events, an open may fail until udev has set
    // the node's permissions: the change is raised again after RetryDelay while the arrival
    // is younger than RetrySpan, so the open is tried a few more times.
    static constexpr std::chrono::milliseconds DefaultRetryDelay{250};
    static constexpr std::chrono::milliseconds DefaultRetrySpan{1000};

    explicit ChangeCoalescer(std::function<void()> changed,
                             std::chrono::milliseconds window = DefaultWindow,
                             std::chrono::milliseconds retryDelay = DefaultRetryDelay,
                             std::chrono::milliseconds retrySpan = DefaultRetrySpan);

    // One raw event; arrival says whether a device was added.
    void noteEvent(bool arrival);
    // An open failed: schedules the change again if a device arrived recently; returns
    // whether it did.
    bool retryAfterFailedOpen();

private:
    std::function<void()> changed_;
    std::chrono::milliseconds window_;
    std::chrono::milliseconds retryDelay_;
    std::chrono::milliseconds retrySpan_;
    QTimer timer_;
    bool arrived_ = false;
    std::chrono::steady_clock::time_point lastArrival_;
    std::chrono::steady_clock::time_point burstStart_;
};

} // namespace dds::device
