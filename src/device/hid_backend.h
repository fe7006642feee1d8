// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dds::device {

// HIDD_ATTRIBUTES of a device.
struct HidAttributes {
    std::uint16_t VendorID = 0;
    std::uint16_t ProductID = 0;
    std::uint16_t VersionNumber = 0;
};

// One attached HID device as the platform lists it.
struct HidDeviceInfo {
    std::string path; // unique while the device stays attached
    HidAttributes attributes;
    std::wstring serialNumber;
    std::wstring manufacturer;
    std::wstring product;
};

// One opened device. write() runs on the device's writer thread and readTimeout() on its
// reader thread; they may run at the same time. It is closed (destroyed) on the writer
// thread, and may outlive its backend: a drain can still be finishing as the program ends.
class HidConnection {
public:
    virtual ~HidConnection() = default;
    // data holds one report, report number 0 first. Returns the bytes written, -1 on failure.
    virtual int write(const std::uint8_t *data, std::size_t length) = 0;
    // Waits up to timeoutMs for one input report and stores it with the report number 0 in
    // front (the 9-byte layout). Returns its length, 0 on time-out, -1 once the device is gone.
    virtual int readTimeout(std::uint8_t *data, std::size_t length, int timeoutMs) = 0;
};

// A platform's HID stack: the real one (hidapi + libudev) or the simulated generator.
class HidBackend {
public:
    virtual ~HidBackend() = default;
    // Every attached HID device, once each (one entry per path, however many top-level
    // collections it has), in a stable order.
    virtual std::vector<HidDeviceInfo> enumerate() = 0;
    // Opens a listed device, or refuses with words for the user (for a permission problem:
    // how to fix it).
    virtual dds::Result<std::unique_ptr<HidConnection>> open(const std::string &path) = 0;
    // From now on calls changed() on the Qt main thread once for each arrival or removal of
    // a HID device (bursts of one change coalesced). Called once, from the main thread.
    virtual void watch(std::function<void()> changed) = 0;
};

} // namespace dds::device
