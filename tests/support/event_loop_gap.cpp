// SPDX-License-Identifier: MIT
#include "support/event_loop_gap.h"

#include <algorithm>

namespace dds::test {

EventLoopGap::EventLoopGap(std::chrono::milliseconds every,
                           std::function<void(Clock::time_point)> onTick) {
    // Qt's default coarse timer may drift by some percent of the interval, which would show up
    // here as a gap.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(every);
    connect(&timer_, &QTimer::timeout, this, [this, onTick = std::move(onTick)] {
        const Clock::time_point now = Clock::now();
        // The first tick is measured from lastTick_'s initial value, the time of construction.
        longest_ = std::max(longest_, now - lastTick_);
        lastTick_ = now;
        if (onTick)
            onTick(now);
    });
    timer_.start();
}

// The cast truncates, so a gap of 12.9 ms reads as 12.
long long EventLoopGap::longestMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest_).count();
}

} // namespace dds::test
