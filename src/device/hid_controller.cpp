// SPDX-License-Identifier: MIT
#include "device/hid_controller.h"

#include "device/hid_device_impl.h"
#include "device/thread_census.h"
#include "device/thread_inbox.h"

#include <QTimer>

#include <algorithm>

namespace dds::device {

struct HidController::Impl {
    Impl(HidController &owner, std::unique_ptr<HidBackend> hidBackend)
        : controller(owner), backend(std::move(hidBackend)),
          inbox([this](const ThreadNote &note) { deliver(note); }), hub(inbox.port()) {}

    void refresh(const std::vector<HidDeviceInfo> &attached);
    HidDevice *findCheckedOut(std::uint64_t ticket) const;
    bool owns(const HidDevice *device) const;
    void deliver(const ThreadNote &note);
    // An ended drain's unwritten commands go to its device, for the next request to tell.
    void keepUndrained(DeviceSession &session);
    void deliverReport(const ThreadNote &note);
    void readFailed(std::uint64_t ticket);
    void retire(HidDevice &device);

    HidController &controller;
    std::unique_ptr<HidBackend> backend; // first in, last out: connections may rely on it
    ThreadInbox inbox;
    DeviceHub hub;
    std::vector<std::unique_ptr<HidDevice>> devices;  // plugged in, in list order
    std::vector<std::unique_ptr<HidDevice>> detached; // unplugged while checked out
    // Checked in, still draining; each leaves when its SessionEnded note arrives.
    std::vector<std::unique_ptr<DeviceSession>> retiring;
    std::uint64_t nextTicket = 1;
    bool enumerating = false;
    // A device change asked for by a failed reader, raised once the spacing allows.
    QTimer readFailureChange;
    QTimer firstChange;
    std::uint64_t failedTicket = 0;
    std::chrono::steady_clock::time_point lastReadFailureChange{};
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
    for (const HidDeviceInfo &info : attached) {
        const auto known = std::find_if(previous.begin(), previous.end(), [&](const auto &d) {
            return d && sameDevice(d->impl_->info, info);
        });
        if (known != previous.end()) {
            devices.push_back(std::move(*known));
        } else {
            devices.push_back(std::unique_ptr<HidDevice>(
                new HidDevice(std::make_unique<HidDevice::Impl>(info, hub))));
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

void HidController::Impl::retire(HidDevice &device) {
    if (std::unique_ptr<DeviceSession> session = device.impl_->checkIn())
        retiring.push_back(std::move(session));
}

void HidController::Impl::keepUndrained(DeviceSession &session) {
    const std::shared_ptr<DeviceSession::Shared> ended = session.trail().lock();
    for (const auto *list : {&devices, &detached}) {
        for (const auto &device : *list) {
            HidDevice::Impl &held = *device->impl_;
            // A later check-out's writer takes them itself once this drain has ended.
            if (held.checkedOut || held.previous.lock() != ended)
                continue;
            std::vector<protocol::OutputReport> more = session.takeUnwritten();
            held.undrained.insert(held.undrained.end(), more.begin(), more.end());
        }
    }
}

void HidController::Impl::deliver(const ThreadNote &note) {
    switch (note.kind) {
    case ThreadNote::Kind::Report:
        deliverReport(note);
        break;
    case ThreadNote::Kind::ReadFailed:
        readFailed(note.id);
        break;
    case ThreadNote::Kind::Written:
        hub.written(note.id, note.unwritten);
        break;
    case ThreadNote::Kind::SessionEnded:
        for (const std::unique_ptr<DeviceSession> &session : retiring) {
            if (session->ticket() == note.id)
                keepUndrained(*session);
        }
        // Its threads have ended or are about to: joining them does not wait on the device.
        std::erase_if(retiring, [&](const auto &session) { return session->ticket() == note.id; });
        break;
    }
}

void HidController::Impl::deliverReport(const ThreadNote &note) {
    // A report read before a check-in belongs to no one any more.
    HidDevice *device = findCheckedOut(note.id);
    if (!device || !device->impl_->dataEvent)
        return;
    HidDevice::Impl &held = *device->impl_;
    if (held.readQueue.size() >= HidDevice::Impl::ReadQueueCapacity)
        held.readQueue.pop_front();
    held.readQueue.push_back(note.report);
    Q_EMIT controller.OnDeviceData(*device, note.report[0], note.report.data() + 1,
                                   static_cast<std::uint16_t>(note.report.size() - 1));
}

// Where hot-plug is polled, a quick unplug and replug looks like no change at all; the dead
// reader is the only sign, so it asks for one device change of its own.
void HidController::Impl::readFailed(std::uint64_t ticket) {
    if (!findCheckedOut(ticket) || readFailureChange.isActive())
        return;
    failedTicket = ticket;
    const auto now = std::chrono::steady_clock::now();
    const auto wait = lastReadFailureChange + ReadFailureSpacing - now;
    readFailureChange.start(
        std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(wait)));
}

HidController::HidController(std::unique_ptr<HidBackend> backend, QObject *parent)
    : QObject(parent), impl_(std::make_unique<Impl>(*this, std::move(backend))) {
    impl_->backend->watch([this] { Q_EMIT OnDeviceChange(); });
    impl_->readFailureChange.setSingleShot(true);
    connect(&impl_->readFailureChange, &QTimer::timeout, this, [this] {
        // Already taken care of when the device has been checked in since.
        if (!impl_->findCheckedOut(impl_->failedTicket))
            return;
        impl_->lastReadFailureChange = std::chrono::steady_clock::now();
        Q_EMIT OnDeviceChange();
    });
    // The first event comes once the event loop runs, never while the window is built.
    impl_->firstChange.setSingleShot(true);
    connect(&impl_->firstChange, &QTimer::timeout, this, [this] { Q_EMIT OnDeviceChange(); });
    impl_->firstChange.start(0);
}

void HidController::skipFirstDeviceChange() {
    impl_->firstChange.stop();
}

HidController::~HidController() {
    for (const auto *list : {&impl_->devices, &impl_->detached}) {
        for (const auto &device : *list) {
            if (device->impl_->checkedOut)
                impl_->retire(*device);
        }
    }
    for (const std::unique_ptr<DeviceSession> &session : impl_->retiring) {
        if (!session->waitEnded(session->deadline() + DrainGrace)) {
            session->abandon();
            session->detach();
        }
    }
    impl_->retiring.clear();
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

dds::Result<HidDevice *, CheckOutRefusal> HidController::checkOut(int index) {
    using Reason = CheckOutRefusal::Reason;
    if (index < 0 || static_cast<std::size_t>(index) >= impl_->devices.size())
        return dds::Refused{CheckOutRefusal{Reason::NotListed, {}}};
    HidDevice &device = *impl_->devices[static_cast<std::size_t>(index)];
    if (device.impl_->checkedOut)
        return dds::Refused{CheckOutRefusal{Reason::AlreadyOut, {}}};
    dds::Result<std::unique_ptr<HidConnection>> connection = impl_->backend->open(device.path());
    if (!connection) {
        // A backend without words of its own still leaves the user something to read.
        const std::string &why = connection.error();
        return dds::Refused{
            CheckOutRefusal{Reason::CannotOpen,
                            why.empty() ? "Cannot open the device " + device.path() + "." : why}};
    }
    device.impl_->checkOut(std::move(*connection), impl_->nextTicket++);
    return &device;
}

bool HidController::CheckOutByIndex(HidDevice *&slot, int index) {
    slot = nullptr;
    const dds::Result<HidDevice *, CheckOutRefusal> taken = checkOut(index);
    if (taken)
        slot = *taken;
    return taken.ok();
}

void HidController::CheckIn(HidDevice *&slot) {
    HidDevice *device = slot;
    if (device && impl_->owns(device) && device->impl_->checkedOut) {
        impl_->retire(*device);
        if (!device->impl_->pluggedIn) {
            std::erase_if(impl_->detached, [device](const auto &d) { return d.get() == device; });
        }
    }
    slot = nullptr;
}

int HidController::runningThreads() {
    return runningDeviceThreads.load();
}

} // namespace dds::device
