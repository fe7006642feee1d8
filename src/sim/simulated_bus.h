// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"
#include "sim/simulated_generator.h"

#include <memory>
#include <string>

namespace dds::sim {

// A HID bus with simulated generators and unrelated devices on it. Tests plug and unplug
// from the Qt main thread; each plug or unplug raises one change at the watching backend.
class SimulatedBus : public std::enable_shared_from_this<SimulatedBus> {
public:
    static std::shared_ptr<SimulatedBus> create();

    // Plugs a generator in (a new one, or one unplugged earlier) and returns it. A replugged
    // generator keeps its settings, as if it had stayed powered, but gets a new path; one
    // that is plugged in already stays where it is.
    std::shared_ptr<SimulatedGenerator> plugGenerator(
        std::shared_ptr<SimulatedGenerator> generator = std::make_shared<SimulatedGenerator>());
    void unplugGenerator(const std::shared_ptr<SimulatedGenerator> &generator);
    // Any other HID device (a mouse, a near miss); returns its path.
    std::string plugDevice(std::uint16_t vendorId, std::uint16_t productId,
                           std::wstring product = L"HID device");
    void unplugDevice(const std::string &path);

    // A backend over this bus, for a HidController.
    std::unique_ptr<device::HidBackend> makeBackend();

    struct Impl;
    explicit SimulatedBus(std::unique_ptr<Impl> impl);
    ~SimulatedBus();

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace dds::sim
