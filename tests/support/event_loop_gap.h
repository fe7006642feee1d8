// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace dds::test {

// A timer on the thread under test that notes the longest time between its ticks: how long
// the event loop stopped turning while the probe ran.
class EventLoopGap : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    // Starts ticking every `every`; `onTick`, if given, runs on each tick.
    explicit EventLoopGap(std::chrono::milliseconds every,
                          std::function<void(Clock::time_point)> onTick = {});

    Clock::duration longest() const { return longest_; }
    long long longestMs() const;
    void stop() { timer_.stop(); }

private:
    QTimer timer_;
    Clock::time_point lastTick_ = Clock::now();
    Clock::duration longest_ = Clock::duration::zero();
};

} // namespace dds::test
