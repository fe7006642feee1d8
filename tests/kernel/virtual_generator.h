// SPDX-License-Identifier: MIT
#pragma once

#include "uhid_device.h"

#include "sim/simulated_generator.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace dds::kernel_test {

// The generator's HID report descriptor: vendor page 0xFF00, one 8-byte input and one
// 8-byte output report, no report IDs.
const std::vector<std::uint8_t> &generatorReportDescriptor();

// The generator as the kernel sees it: bus USB, 16c0:05df, a vendor-page descriptor with one
// 8-byte input and one 8-byte output report and no report IDs.
UhidIdentity generatorIdentity(const std::string &serial);
// Unrelated devices made the same way: a mouse (046d:c077) and a near miss (16c0:05de, the
// generator's descriptor under another product id).
UhidIdentity mouseIdentity(const std::string &serial);
UhidIdentity nearMissIdentity(const std::string &serial);

// A generator on uhid whose device side is the simulated generator's model: every output
// report goes to the model, and every status request is answered with the model's status
// report as an input report. With DDS_VIRTUAL_GENERATOR_LOG set, every output report is
// also printed as it arrives.
class VirtualGenerator {
public:
    static constexpr std::uint16_t Version = 0x0123;

    explicit VirtualGenerator(const std::string &serial);

    const std::string &openError() const { return device_.openError(); }
    bool plug(std::string *error);
    bool unplug() { return device_.unplug(); }
    std::string hidrawPath() const { return device_.hidrawPath(); }

    // The model, with its wire log of the reports as a USB device receives them.
    sim::SimulatedGenerator &model() { return model_; }
    // The output events exactly as uhid handed them over, report number byte included.
    std::vector<UhidOutput> rawOutputs() const { return device_.outputs(); }
    int opens() const { return device_.opens(); }
    // The device itself, to send input reports the model did not ask for.
    UhidDevice &device() { return device_; }

private:
    void onOutput(const UhidOutput &output);

    sim::SimulatedGenerator model_;
    const bool printReports_;
    // Last: its thread calls onOutput.
    UhidDevice device_;
};

} // namespace dds::kernel_test
