// SPDX-License-Identifier: MIT
#include "device/hidapi/change_coalescer.h"

namespace dds::device {

// Each noted event restarts one single-shot timer, and only its timeout calls changed_, so a burst
// ends in one call from the event loop.
ChangeCoalescer::ChangeCoalescer(std::function<void()> changed, std::chrono::milliseconds window,
                                 std::chrono::milliseconds retryDelay,
                                 std::chrono::milliseconds retrySpan)
    : changed_(std::move(changed)), window_(window), retryDelay_(retryDelay),
      retrySpan_(retrySpan) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { changed_(); });
}

void ChangeCoalescer::noteEvent(bool arrival) {
    const auto now = std::chrono::steady_clock::now();
    if (arrival) {
        arrived_ = true;
        lastArrival_ = now;
    }
    if (!timer_.isActive())
        burstStart_ = now;
    else if (now - burstStart_ >= LongestBurst)
        return; // the pending change goes out as planned
    // With a 150 ms window, events every 100 ms from 0 keep moving the deadline until the one at
    // 900 sets it to 1050; the one at 1000 returns above, so the change comes at 1050.
    timer_.start(window_);
}

bool ChangeCoalescer::retryAfterFailedOpen() {
    // lastArrival_ means nothing before the first arrival, hence the arrived_ test.
    if (!arrived_ || std::chrono::steady_clock::now() - lastArrival_ >= retrySpan_)
        return false;
    // A change already pending tries the open again anyway.
    if (!timer_.isActive())
        timer_.start(retryDelay_);
    return true;
}

} // namespace dds::device
