// SPDX-License-Identifier: MIT
#include "virtual_generator.h"

#include "protocol/report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace dds::kernel_test {

namespace {

constexpr auto NodeTimeout = std::chrono::seconds(10);

// Vendor page 0xFF00, one application collection: 8 bytes in, 8 bytes out, no report IDs.
const std::vector<std::uint8_t> VendorDescriptor = {
    0x06, 0x00, 0xFF, // Usage Page (Vendor Defined 0xFF00)
    0x09, 0x01,       // Usage (0x01)
    0xA1, 0x01,       // Collection (Application)
    0x15, 0x00,       //   Logical Minimum (0)
    0x26, 0xFF, 0x00, //   Logical Maximum (255)
    0x75, 0x08,       //   Report Size (8)
    0x95, 0x08,       //   Report Count (8)
    0x09, 0x01,       //   Usage (0x01)
    0x81, 0x02,       //   Input (Data, Variable, Absolute)
    0x95, 0x08,       //   Report Count (8)
    0x09, 0x01,       //   Usage (0x01)
    0x91, 0x02,       //   Output (Data, Variable, Absolute)
    0xC0,             // End Collection
};

// A three-button wheel mouse, as boot mice describe themselves.
const std::vector<std::uint8_t> MouseDescriptor = {
    0x05, 0x01, // Usage Page (Generic Desktop)
    0x09, 0x02, // Usage (Mouse)
    0xA1, 0x01, // Collection (Application)
    0x09, 0x01, //   Usage (Pointer)
    0xA1, 0x00, //   Collection (Physical)
    0x05, 0x09, //     Usage Page (Button)
    0x19, 0x01, //     Usage Minimum (1)
    0x29, 0x03, //     Usage Maximum (3)
    0x15, 0x00, //     Logical Minimum (0)
    0x25, 0x01, //     Logical Maximum (1)
    0x95, 0x03, //     Report Count (3)
    0x75, 0x01, //     Report Size (1)
    0x81, 0x02, //     Input (Data, Variable, Absolute)
    0x95, 0x01, //     Report Count (1)
    0x75, 0x05, //     Report Size (5)
    0x81, 0x01, //     Input (Constant)
    0x05, 0x01, //     Usage Page (Generic Desktop)
    0x09, 0x30, //     Usage (X)
    0x09, 0x31, //     Usage (Y)
    0x09, 0x38, //     Usage (Wheel)
    0x15, 0x81, //     Logical Minimum (-127)
    0x25, 0x7F, //     Logical Maximum (127)
    0x75, 0x08, //     Report Size (8)
    0x95, 0x03, //     Report Count (3)
    0x81, 0x06, //     Input (Data, Variable, Relative)
    0xC0,       //   End Collection
    0xC0,       // End Collection
};

constexpr std::uint16_t LogitechVendorId = 0x046D;
constexpr std::uint16_t LogitechMouseProductId = 0xC077;
constexpr std::uint16_t NearMissProductId = 0x05DE;

} // namespace

const std::vector<std::uint8_t> &generatorReportDescriptor() {
    return VendorDescriptor;
}

UhidIdentity generatorIdentity(const std::string &serial) {
    return {"DDS generator (uhid)",
            serial,
            0x03,
            protocol::GeneratorVendorId,
            protocol::GeneratorProductId,
            VirtualGenerator::Version,
            VendorDescriptor};
}

UhidIdentity mouseIdentity(const std::string &serial) {
    return {"USB Optical Mouse (uhid)", serial, 0x03,           LogitechVendorId,
            LogitechMouseProductId,     0x7200, MouseDescriptor};
}

UhidIdentity nearMissIdentity(const std::string &serial) {
    return {"Near miss 16c0:05de (uhid)",
            serial,
            0x03,
            protocol::GeneratorVendorId,
            NearMissProductId,
            0x0100,
            VendorDescriptor};
}

VirtualGenerator::VirtualGenerator(const std::string &serial)
    : model_(std::wstring(serial.begin(), serial.end()), Version),
      printReports_(std::getenv("DDS_VIRTUAL_GENERATOR_LOG") != nullptr),
      device_(generatorIdentity(serial), [this](const UhidOutput &output) { onOutput(output); }) {}

bool VirtualGenerator::plug(std::string *error) {
    return device_.plug(NodeTimeout, error);
}

void VirtualGenerator::onOutput(const UhidOutput &output) {
    if (printReports_) {
        std::fprintf(stderr, "virtual generator: output (type %u, %zu bytes): %s\n",
                     output.reportType, output.bytes.size(), bytesText(output.bytes).c_str());
    }
    if (output.bytes.empty())
        return;
    // uhid puts the report number in front; a USB device receives only the 8 bytes after
    // it, and those are what the model gets, behind its own report number 0.
    protocol::OutputReport report{};
    const std::size_t payload = std::min(output.bytes.size() - 1, report.size() - 1);
    std::copy_n(output.bytes.begin() + 1, payload, report.begin() + 1);
    model_.receive(report);
    while (const auto answer = model_.takeAnswer())
        device_.sendInput(answer->data() + 1, answer->size() - 1);
}

} // namespace dds::kernel_test
