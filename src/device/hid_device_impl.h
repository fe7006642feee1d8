// SPDX-License-Identifier: MIT
#pragma once

#include "device/device_session.h"
#include "device/hid_device.h"
#include "device/thread_inbox.h"

#include <QPointer>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace dds::device {

// What the controller shares with its devices (main thread only): the threads' inbox and the
// whenWritten requests waiting for their Written note.
struct DeviceHub {
    struct Waiter {
        QPointer<QObject> context;
        bool hasContext = false;
        HidDevice::WrittenDone done;
    };

    explicit DeviceHub(std::shared_ptr<InboxPort> port) : inbox(std::move(port)) {}

    std::uint64_t addWaiter(QObject *context, HidDevice::WrittenDone done);
    // Runs and forgets the waiter, unless its context is gone.
    void written(std::uint64_t mark, const std::vector<protocol::OutputReport> &unwritten);

    std::shared_ptr<InboxPort> inbox;
    std::map<std::uint64_t, Waiter> waiters;
    std::uint64_t nextMark = 1;
};

// What a HidDevice holds; shared by the device and its controller (main thread only).
struct HidDevice::Impl {
    // Reports kept for ReadFile beyond this are dropped, oldest first.
    static constexpr std::size_t ReadQueueCapacity = 64;

    Impl(HidDeviceInfo info, DeviceHub &hub) : info(std::move(info)), hub(hub) {}

    void checkOut(std::unique_ptr<HidConnection> opened, std::uint64_t checkOutTicket);
    // Retires the session and hands it over; the device is checked in at once.
    std::unique_ptr<DeviceSession> checkIn();

    HidDeviceInfo info;
    DeviceHub &hub;
    bool pluggedIn = true;
    bool checkedOut = false;
    // Names the current check-out; reports read under an earlier one are not delivered.
    std::uint64_t ticket = 0;
    bool dataEvent = false;
    std::deque<protocol::StatusReport> readQueue;
    std::unique_ptr<DeviceSession> session;
    // The last check-out's session, which may still be draining.
    DeviceSession::Trail previous;
    // What that session's drain did not write, once it has ended, until a request or the
    // next check-out tells it.
    std::vector<protocol::OutputReport> undrained;
};

} // namespace dds::device
