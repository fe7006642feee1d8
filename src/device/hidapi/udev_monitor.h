// SPDX-License-Identifier: MIT
#pragma once

#include "device/hidapi/change_coalescer.h"

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace dds::device {

// Hot-plug of hidraw nodes from libudev, read on the main thread through a QSocketNotifier.
// Events come from udev where a udev daemon runs, and straight from the kernel otherwise
// (containers, minimal systems); each burst becomes one change.
class UdevMonitor {
public:
    // nullptr when no monitor can be had.
    static std::unique_ptr<UdevMonitor> create(std::function<void()> changed);
    ~UdevMonitor();
    UdevMonitor(const UdevMonitor &) = delete;
    UdevMonitor &operator=(const UdevMonitor &) = delete;

    // "udev" or "kernel".
    const std::string &source() const { return source_; }

    // An open failed with a missing node or permission: kernel events come before udev has
    // made and permitted the node, so the change is raised again shortly after an arrival.
    void openFailed();

private:
    UdevMonitor(udev *context, udev_monitor *monitor, std::string source,
                std::function<void()> changed);
    void onReadable();

    udev *context_;
    udev_monitor *monitor_;
    std::string source_;
    ChangeCoalescer coalescer_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace dds::device
