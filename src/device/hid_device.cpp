// SPDX-License-Identifier: MIT
#include "device/hid_device.h"

#include "device/hid_device_impl.h"

#include <algorithm>
#include <utility>

namespace dds::device {

// Passes a device's calls on to the session of its current check-out, and tells callers when their
// commands have been dealt with. whenWritten() files the callback here under a fresh mark; a
// Written note carrying that mark later brings the controller to DeviceHub::written(), which runs
// it. Between check-outs, previous leads to the last session's drain and undrained holds what such
// a drain failed to write.
std::uint64_t DeviceHub::addWaiter(QObject *context, HidDevice::WrittenDone done) {
    const std::uint64_t mark = nextMark++;
    waiters[mark] = {context, context != nullptr, std::move(done)};
    return mark;
}

void DeviceHub::written(std::uint64_t mark, const std::vector<protocol::OutputReport> &unwritten) {
    const auto found = waiters.find(mark);
    if (found == waiters.end())
        return;
    // Taken out of the map before it is called, so a callback may register a new waiter and each
    // mark is answered at most once.
    const Waiter waiter = std::move(found->second);
    waiters.erase(found);
    // hasContext tells a waiter registered without a context, which still runs, from one whose
    // context has become null, which is skipped.
    if (waiter.done && (!waiter.hasContext || waiter.context))
        waiter.done(unwritten);
}

void HidDevice::Impl::checkOut(std::unique_ptr<HidConnection> opened,
                               std::uint64_t checkOutTicket) {
    ticket = checkOutTicket;
    checkedOut = true;
    session = std::make_unique<DeviceSession>(std::move(opened), ticket, hub.inbox, previous);
    // Emptied by the exchange, so these commands are reported only once.
    if (!undrained.empty())
        session->carryUnwritten(std::exchange(undrained, {}));
    if (dataEvent)
        session->startReader();
}

// Hands the retired session to the caller, which has to keep it while it drains; null when there
// was none.
std::unique_ptr<DeviceSession> HidDevice::Impl::checkIn() {
    std::unique_ptr<DeviceSession> retired = std::move(session);
    if (retired) {
        retired->retire();
        previous = retired->trail();
    }
    checkedOut = false;
    // Tickets are handed out from 1, so 0 matches no session's notes.
    ticket = 0;
    dataEvent = false;
    readQueue.clear();
    return retired;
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

void HidDevice::SetDataEvent() {
    if (!impl_->checkedOut)
        return;
    impl_->dataEvent = true;
    impl_->session->startReader();
}

// Takes the oldest queued report whole: a 9-byte report read with length 4 sets read to 4, and the
// other five bytes are lost.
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
    if (impl_->session)
        impl_->session->submit(report, kind);
}

void HidDevice::dropPending(protocol::WriteClass kind) {
    if (impl_->session)
        impl_->session->dropPending(kind);
}

WriterHandle HidDevice::writerHandle() const {
    return impl_->session ? impl_->session->writerHandle() : WriterHandle();
}

void HidDevice::whenWritten(QObject *context, std::function<void()> done) {
    whenWritten(context, [done = std::move(done)](const std::vector<protocol::OutputReport> &) {
        if (done)
            done();
    });
}

void HidDevice::whenWritten(QObject *context, WrittenDone done) {
    DeviceHub &hub = impl_->hub;
    // Registered before any note can be posted, so the note finds its waiter.
    const std::uint64_t mark = hub.addWaiter(context, std::move(done));
    // The last drain has ended and left commands unwritten: nothing else is pending.
    if (!impl_->session && !impl_->undrained.empty()) {
        // Only the first request after the drain gets the list; a later one finds undrained empty.
        hub.inbox->post({ThreadNote::Kind::Written, mark, {}, std::exchange(impl_->undrained, {})});
        return;
    }
    // A checked-out session follows its predecessor's drain, so its mark covers both.
    const DeviceSession::Trail trail = impl_->session ? impl_->session->trail() : impl_->previous;
    // False means that no session will answer this mark, so the note is posted here; otherwise the
    // callback would never run.
    if (!DeviceSession::addWrittenMark(trail, mark))
        hub.inbox->post({ThreadNote::Kind::Written, mark});
}

} // namespace dds::device
