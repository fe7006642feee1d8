// SPDX-License-Identifier: MIT
#include "sim/simulated_backend.h"

#include "sim/simulated_connection.h"

#include <algorithm>
#include <utility>

namespace dds::sim {

// Gives a controller its view of the simulated bus by promoting the weak core reference for the
// length of each call and reading the entries under the core's mutex. Paths returned by enumerate
// are what open looks up, and watch registers a callback with the same core.
SimulatedBackend::SimulatedBackend(std::weak_ptr<BusCore> core) : core_(std::move(core)) {}

std::vector<device::HidDeviceInfo> SimulatedBackend::enumerate() {
    std::vector<device::HidDeviceInfo> devices;
    const std::shared_ptr<BusCore> core = core_.lock();
    if (!core)
        return devices;
    std::lock_guard lock(core->mutex);
    for (const BusCore::Entry &entry : core->entries)
        devices.push_back(entry.info);
    return devices;
}

dds::Result<std::unique_ptr<device::HidConnection>>
SimulatedBackend::open(const std::string &path) {
    // Holding the shared pointer keeps the core, and the mutex locked below, alive until the call
    // ends. A vanished bus and an unknown path both fall through to the same refusal.
    const std::shared_ptr<BusCore> core = core_.lock();
    if (core) {
        std::lock_guard lock(core->mutex);
        const auto entry = std::find_if(
            core->entries.begin(), core->entries.end(),
            [&](const BusCore::Entry &candidate) { return candidate.info.path == path; });
        if (entry != core->entries.end())
            return std::unique_ptr<device::HidConnection>(
                std::make_unique<SimulatedConnection>(core_, entry->id, entry->generator));
    }
    return dds::Refused{"The device " + path + " is no longer attached."};
}

void SimulatedBackend::watch(std::function<void()> changed) {
    // Replacing changed_ drops this backend's hold on an earlier callback, so the weak reference
    // left in watchers can expire.
    changed_ = std::make_shared<const std::function<void()>>(std::move(changed));
    if (const std::shared_ptr<BusCore> core = core_.lock()) {
        std::lock_guard lock(core->mutex);
        core->watchers.push_back(changed_);
    }
}

} // namespace dds::sim
