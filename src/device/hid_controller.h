// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"
#include "device/hid_device.h"
#include "entry/result.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace dds::device {

// Why a check-out gave no device.
struct CheckOutRefusal {
    enum class Reason {
        NotListed,  // the index is outside the list
        AlreadyOut, // another holder has the device
        CannotOpen, // the device would not open; words says why
    };
    Reason reason;
    // For CannotOpen: words for the user (for a permission problem: how to fix it).
    std::string words;
};

// Keeps the list of attached HID devices, lends each to one holder at a time, and raises
// its events as Qt signals on the main thread: OnDeviceChange once after the event loop
// starts, then after every arrival or removal (and when the held device's reader fails);
// OnDeviceData for every input report of a held device whose data event is set. All calls
// are made on the Qt main thread.
class HidController : public QObject {
    Q_OBJECT
public:
    explicit HidController(std::unique_ptr<HidBackend> backend, QObject *parent = nullptr);
    // Checks in whatever is still out and waits for the drains to end, at most until their
    // deadlines (DrainDeadline + DrainGrace after the check-in); a drain still stuck in a
    // write then finishes on its own.
    ~HidController() override;

    // Raised synchronously by Enumerate for each device in list order; false stops it. A
    // function rather than a signal: the enumeration needs its answer.
    std::function<bool(HidDevice &device, int index)> OnEnumerate;

    void Enumerate();
    // Checks out the listed device at the index, when it is not out already and can be
    // opened; otherwise says why not.
    dds::Result<HidDevice *, CheckOutRefusal> checkOut(int index);
    // checkOut in the seam's own shape: empties the slot, then checks the device out into it.
    // Returns whether it did.
    bool CheckOutByIndex(HidDevice *&slot, int index);
    // Gives the device back and empties the slot, without waiting on the device: the reader
    // stops, queued status polls and sweep points are dropped, and the commands already
    // issued are still written, in order, within DrainDeadline; then the device is closed
    // (and destroyed if it was unplugged). See DeviceSession.
    void CheckIn(HidDevice *&slot);

    // For a holder that has enumerated and checked out before the event loop runs: the first
    // device-change event, which would check its device in and out again, is not raised.
    // Changes of the devices themselves still are.
    void skipFirstDeviceChange();

    // Threads of all devices still running: for tests that check that everything ended.
    static int runningThreads();

    // Between two device changes raised because the held device's reader failed: a device
    // that keeps failing must not keep the window re-enumerating.
    static constexpr std::chrono::milliseconds ReadFailureSpacing{1000};

    struct Impl;

Q_SIGNALS:
    void OnDeviceChange();
    // The report number and the remaining bytes, valid during the emission only: connect
    // directly (same thread).
    void OnDeviceData(dds::device::HidDevice &device, std::uint8_t reportId,
                      const std::uint8_t *data, std::uint16_t size);

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace dds::device
