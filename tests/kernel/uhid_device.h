// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dds::kernel_test {

// What a device made through /dev/uhid says about itself.
struct UhidIdentity {
    std::string name;
    std::string serial;       // also how its hidraw node is found: keep it unique
    std::uint16_t bus = 0x03; // BUS_USB
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint16_t version = 0;
    std::vector<std::uint8_t> descriptor;
};

// One output report as uhid handed it to the device side.
struct UhidOutput {
    std::chrono::steady_clock::time_point at;
    std::vector<std::uint8_t> bytes; // with no report IDs, the report number 0 comes first
    std::uint8_t reportType = 0;     // UHID_OUTPUT_REPORT, UHID_FEATURE_REPORT, ...
};

// A HID device that the kernel treats as plugged in, served by a thread of its own.
// /dev/uhid is opened once, at construction (it needs root), so a process that drops its
// privileges afterwards can still plug and unplug the device.
class UhidDevice {
public:
    using OutputHandler = std::function<void(const UhidOutput &output)>;

    // onOutput runs on the device's thread for every output report, after it is logged.
    explicit UhidDevice(UhidIdentity identity, OutputHandler onOutput = {});
    ~UhidDevice();
    UhidDevice(const UhidDevice &) = delete;
    UhidDevice &operator=(const UhidDevice &) = delete;

    // Why /dev/uhid could not be opened; empty when it was.
    const std::string &openError() const { return openError_; }

    // Makes the device (UHID_CREATE2) and waits until its hidraw node exists.
    bool plug(std::chrono::milliseconds timeout, std::string *error);
    // Removes it (UHID_DESTROY): open hidraw files see the device go.
    bool unplug();
    bool isPlugged() const { return plugged_; }

    // One input report, as the device sends it on its interrupt endpoint.
    bool sendInput(const std::uint8_t *data, std::size_t size);

    // "/dev/hidrawN" while plugged, empty otherwise.
    std::string hidrawPath() const;
    const UhidIdentity &identity() const { return identity_; }

    std::vector<UhidOutput> outputs() const;
    // How often the kernel opened and closed the device: a hidraw node being opened by
    // anybody shows here as an open.
    int opens() const { return opens_; }
    int closes() const { return closes_; }

private:
    bool writeEvent(const void *event, std::size_t size);
    void serve();
    void handleEvent(const void *event);

    UhidIdentity identity_;
    OutputHandler onOutput_;
    int fd_ = -1;
    int stopFd_ = -1;
    std::string openError_;
    std::atomic<bool> plugged_{false};
    std::atomic<int> opens_{0};
    std::atomic<int> closes_{0};
    mutable std::mutex mutex_;
    std::string hidrawPath_;
    std::vector<UhidOutput> outputs_;
    std::thread thread_;
};

// The hidraw node of the HID device whose serial (HID_UNIQ) is this, or empty.
std::string findHidrawNode(const std::string &serial);

// Bytes of any count as "00 20 00 DD": what uhid hands over need not be a whole report.
std::string bytesText(const std::vector<std::uint8_t> &bytes);

} // namespace dds::kernel_test
