// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_controller.h"
#include "protocol/report.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_generator.h"
#include "support/event_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace seam_test {

using namespace std::chrono_literals;
using dds::device::HidController;
using dds::device::HidDevice;
using dds::protocol::OutputReport;
using dds::protocol::WriteClass;
using Clock = std::chrono::steady_clock;

using dds::test::pumpFor;
using dds::test::pumpUntil;

// A CMD_CONFIG report told apart by its last byte.
inline OutputReport command(int tag) {
    return {0x00, 0x12, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(tag)};
}

// A controller over a simulated bus with one generator on it.
class SeamTest : public ::testing::Test {
protected:
    void TearDown() override {
        controller.reset();
        EXPECT_EQ(HidController::runningThreads(), 0);
    }

    // Enumerates and checks the generator out; nullptr if it cannot be had.
    HidDevice *checkOut() {
        int index = -1;
        controller->OnEnumerate = [&](HidDevice &device, int i) {
            if (device.path().rfind("sim:", 0) == 0 && index < 0)
                index = i;
            return true;
        };
        controller->Enumerate();
        HidDevice *slot = nullptr;
        controller->CheckOutByIndex(slot, index);
        return slot;
    }

    // What the generator received, in order.
    std::vector<OutputReport> received() const {
        std::vector<OutputReport> reports;
        for (const dds::sim::WireEntry &entry : generator->wireLog())
            reports.push_back(entry.report);
        return reports;
    }

    std::shared_ptr<dds::sim::SimulatedBus> bus = dds::sim::SimulatedBus::create();
    std::shared_ptr<dds::sim::SimulatedGenerator> generator = bus->plugGenerator();
    std::unique_ptr<HidController> controller = std::make_unique<HidController>(bus->makeBackend());
};

} // namespace seam_test
