#pragma once

#include "device/device_reader.h"
#include "device/hid_device.h"
#include "device/report_inbox.h"
#include "device/report_writer.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace dds::device {

// What a HidDevice holds; shared by the device and its controller (main thread only).
struct HidDevice::Impl {
    // Reports kept for ReadFile beyond this are dropped, oldest first.
    static constexpr std::size_t ReadQueueCapacity = 64;

    Impl(HidDeviceInfo info, ReportInbox &inbox) : info(std::move(info)), inbox(inbox) {}

    void checkOut(std::unique_ptr<HidConnection> opened, std::uint64_t checkOutTicket);
    void checkIn();
    void startReader();

    HidDeviceInfo info;
    ReportInbox &inbox;
    bool pluggedIn = true;
    bool checkedOut = false;
    // Names the current check-out; reports read under an earlier one are not delivered.
    std::uint64_t ticket = 0;
    DataEvent dataEvent;
    std::deque<protocol::StatusReport> readQueue;
    // Declared before the threads that use it, so it is closed only after they ended.
    std::unique_ptr<HidConnection> connection;
    std::unique_ptr<ReportWriter> writer;
    std::unique_ptr<DeviceReader> reader;
};

} // namespace dds::device
