#include "device/hid_controller.h"

#include "device/hid_device_impl.h"
#include "device/thread_census.h"

#include <QTimer>

#include <algorithm>
#include <set>

namespace dds::device {

struct HidController::Impl {
    explicit Impl(std::unique_ptr<HidBackend> hidBackend)
        : backend(std::move(hidBackend)),
          inbox([this](const ReportInbox::Entry &entry) { deliver(entry); }) {}

    void refresh(const std::vector<HidDeviceInfo> &attached);
    HidDevice *findCheckedOut(std::uint64_t ticket) const;
    bool owns(const HidDevice *device) const;
    void deliver(const ReportInbox::Entry &entry);

    std::unique_ptr<HidBackend> backend; // first in, last out: connections may rely on it
    ReportInbox inbox;
    std::vector<std::unique_ptr<HidDevice>> devices;  // plugged in, in list order
    std::vector<std::unique_ptr<HidDevice>> detached; // unplugged while checked out
    std::string lastOpenError;
    std::uint64_t nextTicket = 1;
    bool enumerating = false;
};

namespace {

bool sameDevice(const HidDeviceInfo &a, const HidDeviceInfo &b) {
    return a.path == b.path && a.attributes.VendorID == b.attributes.VendorID &&
           a.attributes.ProductID == b.attributes.ProductID &&
           a.attributes.VersionNumber == b.attributes.VersionNumber &&
           a.serialNumber == b.serialNumber;
}

} // namespace

void HidController::Impl::refresh(const std::vector<HidDeviceInfo> &attached) {
    std::vector<std::unique_ptr<HidDevice>> previous = std::move(devices);
    devices.clear();
    std::set<std::string> seen;
    for (const HidDeviceInfo &info : attached) {
        if (!seen.insert(info.path).second)
            continue; // one device, listed once per top-level collection
        const auto known = std::find_if(previous.begin(), previous.end(), [&](const auto &d) {
            return d && sameDevice(d->impl_->info, info);
        });
        if (known != previous.end()) {
            devices.push_back(std::move(*known));
        } else {
            devices.push_back(std::unique_ptr<HidDevice>(
                new HidDevice(std::make_unique<HidDevice::Impl>(info, inbox))));
        }
    }
    for (std::unique_ptr<HidDevice> &gone : previous) {
        if (!gone)
            continue;
        gone->impl_->pluggedIn = false;
        if (gone->impl_->checkedOut)
            detached.push_back(std::move(gone)); // destroyed when its holder checks it in
    }
}

HidDevice *HidController::Impl::findCheckedOut(std::uint64_t ticket) const {
    for (const auto *list : {&devices, &detached}) {
        for (const auto &device : *list) {
            if (device->impl_->checkedOut && device->impl_->ticket == ticket)
                return device.get();
        }
    }
    return nullptr;
}

bool HidController::Impl::owns(const HidDevice *device) const {
    for (const auto *list : {&devices, &detached}) {
        if (std::any_of(list->begin(), list->end(),
                        [device](const auto &d) { return d.get() == device; }))
            return true;
    }
    return false;
}

void HidController::Impl::deliver(const ReportInbox::Entry &entry) {
    // A report read before a check-in belongs to no one any more.
    HidDevice *device = findCheckedOut(entry.ticket);
    if (!device || !device->impl_->dataEvent)
        return;
    HidDevice::Impl &held = *device->impl_;
    if (held.readQueue.size() >= HidDevice::Impl::ReadQueueCapacity)
        held.readQueue.pop_front();
    held.readQueue.push_back(entry.report);
    // A copy: the handler may check the device in, which clears the data event.
    const HidDevice::DataEvent handler = held.dataEvent;
    handler(*device, entry.report[0], entry.report.data() + 1,
            static_cast<std::uint16_t>(entry.report.size() - 1));
}

HidController::HidController(std::unique_ptr<HidBackend> backend, QObject *parent)
    : QObject(parent), impl_(std::make_unique<Impl>(std::move(backend))) {
    const auto raise = [this] {
        if (OnDeviceChange)
            OnDeviceChange();
    };
    impl_->backend->watch(raise);
    // The first event comes once the event loop runs, never while the window is built.
    QTimer::singleShot(0, this, raise);
}

HidController::~HidController() {
    for (const auto *list : {&impl_->devices, &impl_->detached}) {
        for (const auto &device : *list) {
            if (device->impl_->checkedOut)
                device->impl_->checkIn();
        }
    }
}

void HidController::Enumerate() {
    // An enumerate handler that enumerates again would pull the list from under the loop.
    if (impl_->enumerating)
        return;
    impl_->refresh(impl_->backend->enumerate());
    impl_->enumerating = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{impl_->enumerating};
    const auto handler = OnEnumerate;
    if (!handler)
        return;
    for (std::size_t i = 0; i < impl_->devices.size(); ++i) {
        if (!handler(*impl_->devices[i], static_cast<int>(i)))
            break;
    }
}

bool HidController::CheckOutByIndex(HidDevice *&slot, int index) {
    slot = nullptr;
    impl_->lastOpenError.clear();
    if (index < 0 || static_cast<std::size_t>(index) >= impl_->devices.size())
        return false;
    HidDevice &device = *impl_->devices[static_cast<std::size_t>(index)];
    if (device.impl_->checkedOut)
        return false;
    std::string error;
    std::unique_ptr<HidConnection> connection = impl_->backend->open(device.path(), &error);
    if (!connection) {
        impl_->lastOpenError =
            error.empty() ? "Cannot open the device " + device.path() + "." : error;
        return false;
    }
    device.impl_->checkOut(std::move(connection), impl_->nextTicket++);
    slot = &device;
    return true;
}

void HidController::CheckIn(HidDevice *&slot) {
    HidDevice *device = slot;
    if (device && impl_->owns(device) && device->impl_->checkedOut) {
        device->impl_->checkIn();
        if (!device->impl_->pluggedIn) {
            std::erase_if(impl_->detached, [device](const auto &d) { return d.get() == device; });
        }
    }
    slot = nullptr;
}

const std::string &HidController::lastOpenError() const {
    return impl_->lastOpenError;
}

int HidController::runningThreads() {
    return runningDeviceThreads.load();
}

} // namespace dds::device
