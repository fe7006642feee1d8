// SPDX-License-Identifier: MIT
#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace dds::device {

// Hot-plug where no monitor can be had: lists the devices every interval and raises a change
// when the list differs from the previous one. Main thread only.
class PollingWatcher {
public:
    static constexpr std::chrono::milliseconds DefaultInterval{1000};

    // One entry per attached device, naming it well enough to tell two devices apart.
    using Snapshot = std::function<std::vector<std::string>()>;

    PollingWatcher(Snapshot snapshot, std::function<void()> changed,
                   std::chrono::milliseconds interval = DefaultInterval);

    // One comparison; the timer calls it, tests may too.
    void poll();

private:
    std::vector<std::string> take() const;

    Snapshot snapshot_;
    std::function<void()> changed_;
    std::vector<std::string> last_;
    QTimer timer_;
};

} // namespace dds::device
