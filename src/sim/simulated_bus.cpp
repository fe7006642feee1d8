// SPDX-License-Identifier: MIT
#include "sim/simulated_bus.h"

#include "sim/bus_core.h"
#include "sim/simulated_backend.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace dds::sim {
namespace {

// Keeps the list of attached devices in a shared BusCore and tells watching backends when it
// changes. The public calls build a device description or a match and pass it to Impl, which edits
// the list under the core's mutex, copies the live watchers and, after unlocking, posts one queued
// call per watcher to the Qt application. Backends get the core weakly, so destroying the bus ends
// their view of it.
const std::wstring Manufacturer = L"Simulated";
const std::wstring GeneratorProduct = L"DDS generator (simulated)";
const std::string PathPrefix = "sim:";

// Like a real hot-plug monitor: the change reaches each watcher from the event loop of the
// main thread, never from inside plug or unplug.
void postChange(std::vector<std::weak_ptr<const std::function<void()>>> watchers) {
    // Without an application there is no event loop to deliver from, so the change is dropped.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    for (auto &watcher : watchers) {
        QMetaObject::invokeMethod(
            app,
            [watcher = std::move(watcher)] {
                if (const auto changed = watcher.lock())
                    (*changed)();
            },
            Qt::QueuedConnection);
    }
}

// Drops watchers whose backend is gone; the caller holds the mutex.
std::vector<std::weak_ptr<const std::function<void()>>> liveWatchers(BusCore &core) {
    std::erase_if(core.watchers, [](const auto &watcher) { return watcher.expired(); });
    return core.watchers;
}

// Input reports not yet read are lost with the attachment.
void dropAnswers(SimulatedGenerator &generator) {
    while (generator.takeAnswer()) {
    }
}

} // namespace

struct SimulatedBus::Impl {
    std::shared_ptr<BusCore> core = std::make_shared<BusCore>();

    // Adds an entry and returns its path; a generator already on the bus stays where it is
    // (one device cannot be in two sockets).
    std::string plug(device::HidDeviceInfo info, std::shared_ptr<SimulatedGenerator> generator) {
        std::vector<std::weak_ptr<const std::function<void()>>> watchers;
        std::string path;
        {
            std::lock_guard lock(core->mutex);
            // The null check keeps plain devices apart: they all carry a null generator and would
            // otherwise count as one device. A duplicate returns here without a notification.
            for (const BusCore::Entry &entry : core->entries)
                if (generator && entry.generator == generator)
                    return entry.info.path;
            // The first device gets id 1 and path "sim:1". The counter is not turned back on
            // unplug, so a stale path cannot match a later device.
            const std::uint64_t id = ++core->lastId;
            path = PathPrefix + std::to_string(id);
            info.path = path;
            core->entries.push_back({id, std::move(info), std::move(generator)});
            watchers = liveWatchers(*core);
        }
        postChange(std::move(watchers));
        return path;
    }

    template <typename Match> void unplug(Match match) {
        std::vector<std::weak_ptr<const std::function<void()>>> watchers;
        {
            std::lock_guard lock(core->mutex);
            const auto entry = std::find_if(core->entries.begin(), core->entries.end(), match);
            if (entry == core->entries.end())
                return;
            // Done under the bus lock, which connections also hold while they deliver a report or
            // take an answer, so no connection can queue an answer between this purge and the
            // removal.
            if (entry->generator)
                dropAnswers(*entry->generator);
            core->entries.erase(entry);
            watchers = liveWatchers(*core);
        }
        // Readers and slow writers of the removed device end now.
        core->wake.notify_all();
        postChange(std::move(watchers));
    }

    ~Impl() {
        {
            std::lock_guard lock(core->mutex);
            // A connection blocked in a wait keeps the core alive; with the list empty it sees its
            // device as gone and returns once woken.
            core->entries.clear();
            core->watchers.clear();
        }
        core->wake.notify_all();
    }
};

std::shared_ptr<SimulatedBus> SimulatedBus::create() {
    return std::make_shared<SimulatedBus>(std::make_unique<Impl>());
}

SimulatedBus::SimulatedBus(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SimulatedBus::~SimulatedBus() = default;

std::shared_ptr<SimulatedGenerator>
SimulatedBus::plugGenerator(std::shared_ptr<SimulatedGenerator> generator) {
    // The default argument covers an omitted generator; this covers an explicit null.
    if (!generator)
        generator = std::make_shared<SimulatedGenerator>();
    device::HidDeviceInfo info;
    info.attributes = {protocol::GeneratorVendorId, protocol::GeneratorProductId,
                       generator->versionNumber()};
    info.serialNumber = generator->serialNumber();
    info.manufacturer = Manufacturer;
    info.product = GeneratorProduct;
    impl_->plug(std::move(info), generator);
    return generator;
}

void SimulatedBus::unplugGenerator(const std::shared_ptr<SimulatedGenerator> &generator) {
    // A null argument must not reach the match: it would equal the null generator of a plain
    // device and unplug that one.
    if (generator)
        impl_->unplug([&](const BusCore::Entry &entry) { return entry.generator == generator; });
}

std::string SimulatedBus::plugDevice(std::uint16_t vendorId, std::uint16_t productId,
                                     std::wstring product) {
    device::HidDeviceInfo info;
    info.attributes = {vendorId, productId, 0};
    info.manufacturer = Manufacturer;
    info.product = std::move(product);
    return impl_->plug(std::move(info), nullptr);
}

void SimulatedBus::unplugDevice(const std::string &path) {
    impl_->unplug([&](const BusCore::Entry &entry) { return entry.info.path == path; });
}

std::unique_ptr<device::HidBackend> SimulatedBus::makeBackend() {
    return std::make_unique<SimulatedBackend>(impl_->core);
}

} // namespace dds::sim
