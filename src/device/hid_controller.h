#pragma once

#include "device/hid_backend.h"
#include "device/hid_device.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dds::device {

// Keeps the list of attached HID devices, lends each to one holder at a time, and raises
// the device-change event: once after the event loop starts, then after every arrival or
// removal. All calls and events are on the Qt main thread.
class HidController : public QObject {
    Q_OBJECT
public:
    explicit HidController(std::unique_ptr<HidBackend> backend, QObject* parent = nullptr);
    ~HidController() override; // checks in whatever is still out

    // Raised synchronously by Enumerate for each device in list order; false stops it.
    std::function<bool(HidDevice& device, int index)> OnEnumerate;
    std::function<void()> OnDeviceChange;
    // The handler a holder gives to SetDataEvent.
    HidDevice::DataEvent OnDeviceData;

    void Enumerate();
    // Empties the slot; then, when the index is in the list and that device is not out
    // already and can be opened, checks it out into the slot. Returns whether it did.
    bool CheckOutByIndex(HidDevice*& slot, int index);
    // Stops the device's reader and writer (queued reports are dropped), closes it, gives
    // it back (destroying it if it was unplugged) and empties the slot.
    void CheckIn(HidDevice*& slot);

    // Words for the user from the last failed open, empty after a successful one.
    const std::string& lastOpenError() const;

    // Threads of all devices still running: for tests that check that everything ended.
    static int runningThreads();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace dds::device
