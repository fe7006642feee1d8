#include "device/hid_device.h"

#include "device/hid_device_impl.h"

#include <algorithm>

namespace dds::device {

void HidDevice::Impl::checkOut(std::unique_ptr<HidConnection> opened,
                               std::uint64_t checkOutTicket) {
    connection = std::move(opened);
    ticket = checkOutTicket;
    checkedOut = true;
    writer = std::make_unique<ReportWriter>(*connection);
    if (dataEvent)
        startReader();
}

void HidDevice::Impl::checkIn() {
    reader.reset();
    writer.reset();
    connection.reset();
    checkedOut = false;
    ticket = 0;
    dataEvent = nullptr;
    readQueue.clear();
}

void HidDevice::Impl::startReader() {
    if (reader || !connection)
        return;
    reader = std::make_unique<DeviceReader>(
        *connection,
        [&target = inbox, id = ticket](const protocol::StatusReport &report) { target.post(id, report); });
}

HidDevice::HidDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HidDevice::~HidDevice() = default;

const HidAttributes &HidDevice::Attributes() const {
    return impl_->info.attributes;
}
const std::wstring &HidDevice::GetSerialNumber() const {
    return impl_->info.serialNumber;
}
const std::wstring &HidDevice::manufacturer() const {
    return impl_->info.manufacturer;
}
const std::wstring &HidDevice::product() const {
    return impl_->info.product;
}
const std::string &HidDevice::path() const {
    return impl_->info.path;
}
bool HidDevice::isCheckedOut() const {
    return impl_->checkedOut;
}
bool HidDevice::isPluggedIn() const {
    return impl_->pluggedIn;
}

void HidDevice::SetDataEvent(DataEvent handler) {
    impl_->dataEvent = std::move(handler);
    if (impl_->checkedOut && impl_->dataEvent)
        impl_->startReader();
}

bool HidDevice::WriteFile(const std::uint8_t *buffer, std::uint32_t length,
                          std::uint32_t &written) {
    written = 0;
    if (!buffer || length == 0 || !impl_->writer)
        return false;
    const int result = impl_->writer->writeNow(buffer, length);
    if (result > 0)
        written = static_cast<std::uint32_t>(result);
    return result >= 0 && written == length;
}

bool HidDevice::ReadFile(std::uint8_t *buffer, std::uint32_t length, std::uint32_t &read) {
    read = 0;
    if (!buffer || impl_->readQueue.empty())
        return false;
    const protocol::StatusReport &oldest = impl_->readQueue.front();
    read = static_cast<std::uint32_t>(std::min<std::size_t>(length, oldest.size()));
    std::copy_n(oldest.begin(), read, buffer);
    impl_->readQueue.pop_front();
    return true;
}

void HidDevice::submit(const protocol::OutputReport &report, protocol::WriteClass kind) {
    if (impl_->writer)
        impl_->writer->submit(report, kind);
}

void HidDevice::dropPending(protocol::WriteClass kind) {
    if (impl_->writer)
        impl_->writer->dropPending(kind);
}

} // namespace dds::device
