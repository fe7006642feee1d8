/*
 * Folds a burst of events into one changed_() call through a single-shot timer, which noteEvent
 * restarts each time and retryAfterFailedOpen shares to try again soon after an arrival.
 */
#include "device/change_coalescer.h"

namespace dds::device {

ChangeCoalescer::ChangeCoalescer(std::function<void()> changed, std::chrono::milliseconds window,
                                 std::chrono::milliseconds retryDelay,
                                 std::chrono::milliseconds retrySpan)
    : changed_(std::move(changed)), window_(window), retryDelay_(retryDelay),
      retrySpan_(retrySpan) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { changed_(); });
}

void ChangeCoalescer::noteEvent(bool arrival) {
    if (arrival) {
        arrived_ = true;
        lastArrival_ = std::chrono::steady_clock::now();
    }
    timer_.start(window_);
}

bool ChangeCoalescer::retryAfterFailedOpen() {
    // Without an arrival, or once retrySpan_ has passed since the last one, no retry is scheduled
    // and the caller gets false.
    if (!arrived_ || std::chrono::steady_clock::now() - lastArrival_ >= retrySpan_)
        return false;
    // A change already pending tries the open again anyway.
    if (!timer_.isActive())
        timer_.start(retryDelay_);
    return true;
}

} // namespace dds::device
