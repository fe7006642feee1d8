#pragma once

#include "device/hid_backend.h"
#include "protocol/report_outlet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace dds::device {

class HidController;

// One HID device in the controller's list. The controller owns it; a holder checks it out
// and later back in. While checked out it has an open connection, a writer thread that
// sends submitted reports in order, and (once a data event is set) a reader thread.
class HidDevice : public protocol::ReportOutlet {
public:
    // Raised on the Qt main thread for every input report: the device, the report number and
    // the remaining bytes of the report.
    using DataEvent = std::function<void(HidDevice& device, std::uint8_t reportId,
                                         const std::uint8_t* data, std::uint16_t size)>;

    ~HidDevice() override;
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    const HidAttributes& Attributes() const;
    const std::wstring& GetSerialNumber() const;
    const std::wstring& manufacturer() const;
    const std::wstring& product() const;
    const std::string& path() const;
    bool isCheckedOut() const;
    bool isPluggedIn() const;

    // Makes handler the data event and starts the reader if it is not running.
    void SetDataEvent(DataEvent handler);

    // Synchronous write of one report (report number first). False when it cannot be written.
    bool WriteFile(const std::uint8_t* buffer, std::uint32_t length, std::uint32_t& written);

    // The oldest report handed to the data event and not yet read here (report number
    // first). Never waits: false with nothing to read.
    bool ReadFile(std::uint8_t* buffer, std::uint32_t length, std::uint32_t& read);

    // protocol::ReportOutlet: queue for the writer thread; nothing queued when not checked out.
    void submit(const protocol::OutputReport& report, protocol::WriteClass kind) override;
    void dropPending(protocol::WriteClass kind) override;

    struct Impl;

private:
    friend class HidController;
    explicit HidDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace dds::device
