// SPDX-License-Identifier: MIT
#pragma once

#include "measure/detector.h"
#include "support/emulated_cable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace dds::test {

// A generator output a test sets by hand, and the cable options that follow it.
class SetOutput {
public:
    void set(double hertz, double dbm) {
        std::lock_guard lock(state_->mutex);
        state_->output = OutputState{hertz, dbm};
    }

    EmulatedCable::Options cable(const DeviceUnderTest &device, double noiseDb = 0.05) const {
        EmulatedCable::Options options;
        options.source = [state = state_] {
            std::lock_guard lock(state->mutex);
            return state->output;
        };
        options.device = device;
        options.noiseDb = noiseDb;
        return options;
    }

private:
    struct State {
        std::mutex mutex;
        std::optional<OutputState> output;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A band-pass filter at 10 MHz, 1 MHz wide, 2 dB insertion loss.
inline DeviceUnderTest testFilter() {
    DeviceUnderTest device;
    device.kind = DeviceUnderTest::Kind::BandPass;
    device.centreHz = 10e6;
    device.bandwidthHz = 1e6;
    device.lossDb = 2;
    return device;
}

// Detector options with another timeout.
inline measure::DetectorOptions withTimeout(std::chrono::milliseconds timeout) {
    measure::DetectorOptions options;
    options.timeout = timeout;
    return options;
}

// Five sigma of the tests' noise.
inline constexpr double NoiseTolerance = 0.25;

// A detector's test: the output its cable follows, and a detector opened on an emulator.
class DetectorTest : public testing::Test {
protected:
    std::unique_ptr<measure::Detector> open(const std::string &url,
                                            measure::DetectorOptions options = {}) {
        auto detector = measure::openDetector(url, options);
        EXPECT_TRUE(detector.ok()) << detector.error();
        return detector.ok() ? std::move(*detector) : nullptr;
    }

    // Points before a fault, each tuned and read fine.
    void measureGood(measure::Detector &detector, int points) {
        for (int i = 0; i < points; ++i) {
            output.set(10e6, 0);
            ASSERT_TRUE(detector.tune(10e6).ok());
            const Result<double> level = detector.read();
            ASSERT_TRUE(level.ok()) << level.error();
        }
    }

    SetOutput output;
};

} // namespace dds::test
