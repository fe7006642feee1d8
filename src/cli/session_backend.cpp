// SPDX-License-Identifier: MIT
#include "cli/session_backend.h"

#include "device/hidapi/hidapi_backend.h"
#include "device/wire_log.h"
#include "sim/simulated_bus.h"

namespace dds::cli {

namespace {

// The simulated bus's backend keeps only a weak hold on the bus; this one keeps it alive.
class SimulatedGeneratorBackend : public device::HidBackend {
public:
    // The generator is plugged in before the backend is made, so it is on the bus from the first
    // enumerate().
    SimulatedGeneratorBackend() : bus_(sim::SimulatedBus::create()) {
        bus_->plugGenerator();
        inner_ = bus_->makeBackend();
    }

    std::vector<device::HidDeviceInfo> enumerate() override { return inner_->enumerate(); }
    std::unique_ptr<device::HidConnection> open(const std::string &path,
                                                std::string *error) override {
        return inner_->open(path, error);
    }
    void watch(std::function<void()> changed) override { inner_->watch(std::move(changed)); }

private:
    // Declared before inner_ so that it is destroyed after it: the backend never outlives the bus
    // it refers to.
    std::shared_ptr<sim::SimulatedBus> bus_;
    std::unique_ptr<device::HidBackend> inner_;
};

} // namespace

// Opens the log first, so a path that cannot be written returns nullptr before any backend is
// created.
std::unique_ptr<device::HidBackend> makeBackend(const BackendOptions &options, std::string *error) {
    std::shared_ptr<device::WireLog> log;
    if (!options.wireLogPath.empty()) {
        log = device::WireLog::open(options.wireLogPath, error);
        if (!log)
            return nullptr;
    }
    std::unique_ptr<device::HidBackend> backend;
    if (options.simulate)
        backend = std::make_unique<SimulatedGeneratorBackend>();
    else
        backend = std::make_unique<device::HidapiBackend>();
    // The log wraps either kind of backend and takes ownership of it; callers see the same
    // interface with or without a log.
    if (log)
        backend = std::make_unique<device::WireLogBackend>(std::move(backend), std::move(log));
    return backend;
}

} // namespace dds::cli
