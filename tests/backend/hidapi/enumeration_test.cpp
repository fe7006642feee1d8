// SPDX-License-Identifier: MIT
#include "backend_test_support.h"

#include <string>
#include <vector>

namespace backend_test {
namespace {

using dds::device::HidController;
using dds::device::HidDevice;

// Values copied out of a HidDevice while it is being enumerated, so lists taken at different times
// can be compared after the bus has changed. The defaulted comparison covers every field, strings
// included.
struct Listed {
    std::string path;
    std::uint16_t vendor, product, version;
    std::wstring serial, manufacturer, productName;
    bool operator==(const Listed &) const = default;
};

// GoogleTest finds this by argument-dependent lookup when an expectation on Listed fails. It
// prints the numbers in hex and leaves out the strings, so two entries that differ only in serial,
// manufacturer or product name print alike.
void PrintTo(const Listed &l, std::ostream *os) {
    *os << l.path << " " << std::hex << l.vendor << ":" << l.product << " v" << l.version;
}

// Runs one full enumeration and returns its entries in the order offered. It replaces whatever
// OnEnumerate handler the controller had.
std::vector<Listed> enumerateAll(HidController &controller) {
    std::vector<Listed> listed;
    controller.OnEnumerate = [&](HidDevice &device, int index) {
        // The index must count up from 0 without gaps, so it equals the number of entries
        // collected so far.
        EXPECT_EQ(index, static_cast<int>(listed.size()));
        listed.push_back({device.path(), device.Attributes().VendorID,
                          device.Attributes().ProductID, device.Attributes().VersionNumber,
                          device.GetSerialNumber(), device.manufacturer(), device.product()});
        // True asks for the next device; a false here would cut the list short.
        return true;
    };
    controller.Enumerate();
    return listed;
}

TEST_F(FakeBusTest, EveryDeviceIsListedOnceInBusOrderWithItsAttributes) {
    constexpr std::uint16_t vendor = dds::protocol::GeneratorVendorId;
    constexpr std::uint16_t product = dds::protocol::GeneratorProductId;
    // Three collections make the fake's hid_enumerate return three entries with this one path, yet
    // the expected list has it once. The serial left unset arrives as a null string and is
    // expected as empty text.
    fake_hidapi::plug({.path = "/dev/hidraw0",
                       .vendorId = 0x046D,
                       .productId = 0xC52B,
                       .release = 0x1201,
                       .manufacturer = L"Logitech",
                       .product = L"USB Receiver",
                       .collections = 3});
    // Near miss: the generator's vendor with another product. Its strings are present but empty,
    // unlike the null ones of its neighbours.
    fake_hidapi::plug({.path = "/dev/hidraw1",
                       .vendorId = vendor,
                       .productId = 0x05DC,
                       .release = 0x0100,
                       .serial = L"X1",
                       .manufacturer = L"",
                       .product = L""});
    // The opposite near miss: the generator's product under another vendor.
    fake_hidapi::plug({.path = "/dev/hidraw2",
                       .vendorId = 0x1234,
                       .productId = product,
                       .release = 1,
                       .serial = L"Y2"});
    fake_hidapi::plug(generator());

    const std::vector<Listed> expected{
        {"/dev/hidraw0", 0x046D, 0xC52B, 0x1201, L"", L"Logitech", L"USB Receiver"},
        {"/dev/hidraw1", vendor, 0x05DC, 0x0100, L"X1", L"", L""},
        {"/dev/hidraw2", 0x1234, product, 0x0001, L"Y2", L"", L""},
        {GeneratorPath, vendor, product, 0x0102, L"DDS-0042", L"Generator maker", L"DDS generator"},
    };
    HidController &c = controller();
    const std::vector<Listed> listed = enumerateAll(c);
    EXPECT_EQ(listed, expected);

    // Only the exact pair of identifiers is the generator; near misses are listed as others.
    std::vector<int> matches;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (listed[i].vendor == vendor && listed[i].product == product)
            matches.push_back(static_cast<int>(i));
    }
    // The generator was plugged in last of four, so its index is 3.
    EXPECT_EQ(matches, std::vector<int>{3});
}

TEST_F(FakeBusTest, EnumerationStopsWhenTheHandlerSaysSo) {
    for (const char *path : {"/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw2"})
        fake_hidapi::plug({.path = path, .vendorId = 0x046D, .productId = 0xC52B});
    HidController &c = controller();
    int offered = 0;
    // Index 0 returns true and index 1 returns false, so two devices are offered and the third
    // never is.
    c.OnEnumerate = [&](HidDevice &, int index) {
        ++offered;
        return index < 1;
    };
    c.Enumerate();
    EXPECT_EQ(offered, 2);
}

TEST_F(FakeBusTest, RemovedDevicesLeaveTheListAndAReplacementIsANewDevice) {
    fake_hidapi::plug({.path = "/dev/hidraw0", .vendorId = 0x046D, .productId = 0xC52B});
    fake_hidapi::plug(generator());
    HidController &c = controller();
    ASSERT_EQ(enumerateAll(c).size(), 2u);

    // Hot-plug is polled only every hour here, so the change has to be picked up by the
    // enumeration itself.
    fake_hidapi::unplug("/dev/hidraw0");
    std::vector<Listed> listed = enumerateAll(c);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, GeneratorPath);

    // The node's name is reused by another device between two enumerations.
    fake_hidapi::unplug(GeneratorPath);
    // Same path, but other identifiers and another serial: an entry matched by path alone would
    // still show the generator's data.
    fake_hidapi::plug(
        {.path = GeneratorPath, .vendorId = 0x046D, .productId = 0xC077, .serial = L"M"});
    listed = enumerateAll(c);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].vendor, 0x046D);
    EXPECT_EQ(listed[0].serial, L"M");
}

TEST_F(FakeBusTest, HeldDeviceThatWasUnpluggedStaysUsableUntilCheckedIn) {
    fake_hidapi::plug(generator());
    HidController &c = controller();
    HidDevice *held = checkOut(GeneratorPath);
    ASSERT_NE(held, nullptr);

    // The enumeration after this drops the device from the list, while the held pointer must stay
    // valid and keep its path and its checked-out state.
    fake_hidapi::unplug(GeneratorPath);
    EXPECT_TRUE(enumerateAll(c).empty());
    EXPECT_FALSE(held->isPluggedIn());
    EXPECT_TRUE(held->isCheckedOut());
    EXPECT_EQ(held->path(), GeneratorPath);

    // CheckIn takes the pointer by reference and clears it, so the caller is not left with a
    // device it no longer holds.
    c.CheckIn(held);
    EXPECT_EQ(held, nullptr);
    // Closed by its writer thread once the (empty) drain is over.
    EXPECT_TRUE(pumpUntil([] { return fake_hidapi::openHandles(GeneratorPath) == 0; }));
}

} // namespace
} // namespace backend_test
