// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_controller.h"
#include "device/hidapi/hidapi_backend.h"
#include "fake_hidapi.h"
#include "protocol/report.h"
#include "support/event_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace backend_test {

using namespace std::chrono_literals;

using dds::test::pumpFor;
using dds::test::pumpUntil;

inline const std::string GeneratorPath = "/dev/hidraw-generator";

inline fake_hidapi::Device generator() {
    fake_hidapi::Device device;
    device.path = GeneratorPath;
    device.vendorId = dds::protocol::GeneratorVendorId;
    device.productId = dds::protocol::GeneratorProductId;
    device.release = 0x0102;
    device.serial = L"DDS-0042";
    device.manufacturer = L"Generator maker";
    device.product = L"DDS generator";
    return device;
}

using DataHandler = std::function<void(dds::device::HidDevice &device, std::uint8_t reportId,
                                       const std::uint8_t *data, std::uint16_t size)>;

// Connects handler to the controller's data signal, for as long as the controller lives.
inline void onData(dds::device::HidController &controller, DataHandler handler) {
    QObject::connect(&controller, &dds::device::HidController::OnDeviceData, &controller,
                     std::move(handler));
}

// A data handler that only counts the reports delivered.
inline DataHandler countingEvents(int &events) {
    return [&events](dds::device::HidDevice &, std::uint8_t, const std::uint8_t *, std::uint16_t) {
        ++events;
    };
}

// Waits until every device thread has ended: check-in lets them finish on their own.
[[nodiscard]] inline bool threadsEnded() {
    return pumpUntil([] { return dds::device::HidController::runningThreads() == 0; });
}

// The fake bus emptied before each test; after it, nothing left running or open and no
// misuse of the hidapi calls.
class FakeBusTest : public ::testing::Test {
protected:
    void SetUp() override { fake_hidapi::reset(); }

    void TearDown() override {
        controller_.reset();
        EXPECT_EQ(dds::device::HidController::runningThreads(), 0);
        EXPECT_EQ(fake_hidapi::openHandles(GeneratorPath), 0);
        EXPECT_TRUE(fake_hidapi::misuse().empty())
            << ::testing::PrintToString(fake_hidapi::misuse());
    }

    // A controller on the real backend over the fake bus. Hot-plug is polled, every hour
    // unless a test asks for more.
    dds::device::HidController &controller(std::chrono::milliseconds pollInterval = 1h) {
        controller_ = std::make_unique<dds::device::HidController>(
            std::make_unique<dds::device::HidapiBackend>(
                dds::device::HidapiBackend::Hotplug::Polling, pollInterval));
        return *controller_;
    }

    // Plugs in the generator, starts a controller and checks the generator out; nullptr if
    // it cannot be had.
    dds::device::HidDevice *checkOutGenerator() {
        fake_hidapi::plug(generator());
        controller();
        return checkOut(GeneratorPath);
    }

    // Enumerates and checks out the device at this path; nullptr if it cannot be had.
    dds::device::HidDevice *checkOut(const std::string &path) {
        dds::device::HidController &c = *controller_;
        int index = -1;
        c.OnEnumerate = [&](dds::device::HidDevice &device, int i) {
            if (device.path() == path)
                index = i;
            return true;
        };
        c.Enumerate();
        dds::device::HidDevice *slot = nullptr;
        c.CheckOutByIndex(slot, index);
        return slot;
    }

    std::unique_ptr<dds::device::HidController> controller_;
};

} // namespace backend_test
