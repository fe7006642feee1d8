// SPDX-License-Identifier: MIT
#include "device/hidapi/polling_watcher.h"

#include <algorithm>

namespace dds::device {

// Takes a first list on construction, so devices already attached raise nothing, then compares a
// fresh list with the last one on every timer tick.
PollingWatcher::PollingWatcher(Snapshot snapshot, std::function<void()> changed,
                               std::chrono::milliseconds interval)
    : snapshot_(std::move(snapshot)), changed_(std::move(changed)), last_(take()) {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { poll(); });
    timer_.start(interval);
}

std::vector<std::string> PollingWatcher::take() const {
    std::vector<std::string> devices = snapshot_();
    // The order of enumeration must not count as a change.
    std::sort(devices.begin(), devices.end());
    return devices;
}

void PollingWatcher::poll() {
    std::vector<std::string> current = take();
    if (current == last_)
        return;
    // Stored before the call, so a poll() made from inside changed_ compares with the new list.
    last_ = std::move(current);
    changed_();
}

} // namespace dds::device
