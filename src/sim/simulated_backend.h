// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"
#include "sim/bus_core.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dds::sim {

// The HID stack as a controller sees it, over a simulated bus.
class SimulatedBackend : public device::HidBackend {
public:
    explicit SimulatedBackend(std::weak_ptr<BusCore> core);

    std::vector<device::HidDeviceInfo> enumerate() override;
    dds::Result<std::unique_ptr<device::HidConnection>> open(const std::string &path) override;
    void watch(std::function<void()> changed) override;

private:
    std::weak_ptr<BusCore> core_;
    // The bus keeps only a weak reference: a change still queued when this backend goes
    // away finds nothing to call.
    std::shared_ptr<const std::function<void()>> changed_;
};

} // namespace dds::sim
