// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"
#include "device/writer_handle.h"
#include "protocol/report_outlet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace dds::device {

class HidController;

// One HID device in the controller's list. The controller owns it; a holder checks it out
// and later back in. While checked out it has an open connection, a writer thread that
// sends submitted reports in order, and (once its data event is set) a reader thread.
// Main thread only.
class HidDevice : public protocol::ReportOutlet {
public:
    ~HidDevice() override;
    HidDevice(const HidDevice &) = delete;
    HidDevice &operator=(const HidDevice &) = delete;

    const HidAttributes &Attributes() const;
    const std::wstring &GetSerialNumber() const;
    const std::wstring &manufacturer() const;
    const std::wstring &product() const;
    const std::string &path() const;
    bool isCheckedOut() const;
    bool isPluggedIn() const;

    // Makes the controller's OnDeviceData signal this device's data event: from now until
    // the check-in, every input report of the device raises it. Starts the reader if it is
    // not running.
    void SetDataEvent();

    // The oldest report handed to the data event and not yet read here (report number
    // first). Never waits: false with nothing to read.
    bool ReadFile(std::uint8_t *buffer, std::uint32_t length, std::uint32_t &read);

    // protocol::ReportOutlet: queue for the writer thread; nothing queued when not checked out.
    void submit(const protocol::OutputReport &report, protocol::WriteClass kind) override;
    void dropPending(protocol::WriteClass kind) override;
    // This check-out's writer queue for another thread; empty when not checked out.
    WriterHandle writerHandle() const;

    // Told the commands that were not written (a failed write, or dropped unsent at a
    // check-in), in order; empty when all were.
    using WrittenDone = std::function<void(const std::vector<protocol::OutputReport> &unwritten)>;

    // Calls done on the main thread, from the event loop and never from inside this call,
    // once every report submitted to this device so far has been written, dropped by the
    // writer's rules, or abandoned (a failed write, a check-in's drain that met a failed
    // write or its deadline). It covers reports of an earlier check-out that are still being
    // drained, and it comes at once when nothing is pending or the device is not checked
    // out. done is told the commands not written since the call before it (status polls and
    // sweep points are never named: dropping them is the writer's rule). Calls made in order
    // complete in order. Not called once context (if given) has been destroyed, nor after the
    // controller has been. Never blocks.
    void whenWritten(QObject *context, WrittenDone done);
    void whenWritten(QObject *context, std::function<void()> done);

    struct Impl;

private:
    friend class HidController;
    explicit HidDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace dds::device
