// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"
#include "sim/bus_core.h"
#include "sim/simulated_generator.h"

#include <cstdint>
#include <memory>

namespace dds::sim {

// One open handle on a device of the bus. A generator takes reports and answers status
// requests; any other device takes writes and never has input. Once its attachment has
// left the bus, every call fails, as on a removed hidraw node.
class SimulatedConnection : public device::HidConnection {
public:
    SimulatedConnection(std::weak_ptr<BusCore> core, std::uint64_t entryId,
                        std::shared_ptr<SimulatedGenerator> generator);
    ~SimulatedConnection() override;

    int write(const std::uint8_t *data, std::size_t length) override;
    int readTimeout(std::uint8_t *data, std::size_t length, int timeoutMs) override;

private:
    int writeToGenerator(BusCore &core, const std::uint8_t *data, std::size_t length);

    std::weak_ptr<BusCore> core_;
    std::uint64_t entryId_;
    std::shared_ptr<SimulatedGenerator> generator_;
};

} // namespace dds::sim
