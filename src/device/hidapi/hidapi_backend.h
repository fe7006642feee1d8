// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dds::device {

class PollingWatcher;
class UdevMonitor;

// The HID stack of Linux: hidraw nodes through hidapi, hot-plug through libudev.
class HidapiBackend : public HidBackend {
public:
    enum class Hotplug {
        Monitor, // a libudev monitor, or polling where none can be had
        Polling, // always poll
    };

    explicit HidapiBackend(Hotplug hotplug = Hotplug::Monitor,
                           std::chrono::milliseconds pollInterval = std::chrono::seconds(1));
    ~HidapiBackend() override;

    std::vector<HidDeviceInfo> enumerate() override;
    dds::Result<std::unique_ptr<HidConnection>> open(const std::string &path) override;
    void watch(std::function<void()> changed) override;

    // How changes are noticed: "udev", "kernel" or "polling"; empty before watch().
    std::string hotplugSource() const;

private:
    std::vector<std::string> snapshot();

    Hotplug hotplug_;
    std::chrono::milliseconds pollInterval_;
    std::unique_ptr<UdevMonitor> monitor_;
    std::unique_ptr<PollingWatcher> poller_;
};

} // namespace dds::device
