// SPDX-License-Identifier: MIT
#include "bus_test_support.h"
#include "sim/simulated_bus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace dds::sim {
namespace {

using namespace std::chrono_literals;
using dds::test::hexText;
using test::openOrFail;
using test::runEventLoopOnce;
using test::writeReport;

constexpr const char *StatusRequest = "00 00 00 00 00 00 00 00 00";
// The last six bytes, DD to 0C, come back as bytes 2 to 7 (counted from 0) of the next status
// answer, which is how the tests see that the setting was taken.
constexpr const char *Output12_5MHz = "00 20 00 DD 0E E9 02 5A 0C";

// Keeps the order of enumerate, which is plug order, so at(0) is the device that has been attached
// longest.
std::vector<std::string> paths(device::HidBackend &backend) {
    std::vector<std::string> result;
    for (const device::HidDeviceInfo &info : backend.enumerate())
        result.push_back(info.path);
    return result;
}

class SimulatedBusTest : public testing::Test {
protected:
    // Runs before the members are destroyed, so plug events a test left queued are delivered here
    // and do not spill into the next test.
    void TearDown() override { runEventLoopOnce(); }

    std::shared_ptr<SimulatedBus> bus = SimulatedBus::create();
    std::unique_ptr<device::HidBackend> backend = bus->makeBackend();
    // Members, so that a change still queued at the end of a test finds them alive.
    int changes = 0;
    // Counts for a second backend on the same bus, to show that a change reaches both watchers.
    int otherChanges = 0;
};

// Plugs two generators, one with its own serial and version and one with the defaults, around two
// plain devices, then checks that the list keeps that order and closes up when devices leave.
TEST_F(SimulatedBusTest, ListsDevicesInPlugOrderWithTheirIdentity) {
    constexpr std::uint16_t vendor = protocol::GeneratorVendorId;
    constexpr std::uint16_t product = protocol::GeneratorProductId;
    // Same vendor, product id one lower: a device that matching on the vendor alone would take for
    // a generator.
    constexpr std::uint16_t nearMissProduct = product - 1;
    const auto generator =
        bus->plugGenerator(std::make_shared<SimulatedGenerator>(L"SN-42", 0x0203));
    const std::string nearMiss = bus->plugDevice(vendor, nearMissProduct, L"Near miss");
    const std::string mouse = bus->plugDevice(0x046D, 0xC077, L"Mouse");
    const auto second = bus->plugGenerator();

    const std::vector<device::HidDeviceInfo> devices = backend->enumerate();
    // Has to be an ASSERT: the loop below runs over devices but also indexes expected, which has
    // four entries.
    ASSERT_EQ(devices.size(), 4u);
    const struct {
        std::uint16_t vendor, product, version;
        std::wstring serial, productName;
    } expected[] = {
        {vendor, product, 0x0203, L"SN-42", L"DDS generator (simulated)"},
        {vendor, nearMissProduct, 0, L"", L"Near miss"},
        {0x046D, 0xC077, 0, L"", L"Mouse"},
        {vendor, product, 0x0100, L"SIM-0001", L"DDS generator (simulated)"},
    };
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(devices[i].attributes.VendorID, expected[i].vendor);
        EXPECT_EQ(devices[i].attributes.ProductID, expected[i].product);
        EXPECT_EQ(devices[i].attributes.VersionNumber, expected[i].version);
        EXPECT_EQ(devices[i].serialNumber, expected[i].serial);
        EXPECT_EQ(devices[i].manufacturer, L"Simulated");
        EXPECT_EQ(devices[i].product, expected[i].productName);
    }
    EXPECT_EQ(devices[1].path, nearMiss);
    EXPECT_EQ(devices[2].path, mouse);

    // Every backend sees the same bus.
    const auto other = bus->makeBackend();
    EXPECT_EQ(paths(*other), paths(*backend));

    bus->unplugDevice(nearMiss);
    bus->unplugGenerator(generator);
    // A path that is not on the bus is ignored. Of the four devices, the third and fourth remain,
    // still in plug order.
    bus->unplugDevice("sim:999");
    EXPECT_EQ(paths(*backend), (std::vector<std::string>{mouse, devices[3].path}));
}

TEST_F(SimulatedBusTest, EachPlugOrUnplugRaisesOneChangeFromTheEventLoop) {
    backend->watch([&] { ++changes; });
    const auto other = bus->makeBackend();
    other->watch([&] { ++otherChanges; });

    const auto generator = bus->plugGenerator();
    // The event is queued, so a watcher is never called from inside the plug call itself.
    EXPECT_EQ(changes, 0) << "raised inside plugGenerator";
    runEventLoopOnce();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(otherChanges, 1);

    const std::string mouse = bus->plugDevice(0x046D, 0xC077);
    bus->unplugGenerator(generator);
    bus->plugGenerator(generator);
    bus->unplugDevice(mouse);
    // Four changes wait here: mouse in, generator out, generator in, mouse out. They are not
    // merged, so one pass of the loop takes the count from 1 to 5.
    runEventLoopOnce();
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(otherChanges, 5);

    // Nothing happened on the bus: no change.
    bus->plugGenerator(generator); // already plugged
    bus->unplugDevice(mouse);      // already gone
    // A generator that was never on this bus; unplugging it changes nothing.
    bus->unplugGenerator(std::make_shared<SimulatedGenerator>());
    runEventLoopOnce();
    EXPECT_EQ(changes, 5);
}

TEST_F(SimulatedBusTest, ChangeQueuedForAGoneBackendIsDropped) {
    backend->watch([&] { ++changes; });
    bus->plugGenerator();
    // The plug event is already queued when its backend goes; delivering it must not call the
    // watcher.
    backend.reset();
    runEventLoopOnce();
    EXPECT_EQ(changes, 0);
}

TEST_F(SimulatedBusTest, GeneratorConnectionCarriesReportsBothWays) {
    const auto generator = bus->plugGenerator();
    const auto connection = openOrFail(*backend, paths(*backend).at(0));
    ASSERT_TRUE(connection);

    EXPECT_EQ(writeReport(*connection, Output12_5MHz), 9);
    EXPECT_EQ(writeReport(*connection, StatusRequest), 9);
    protocol::StatusReport answer{};
    EXPECT_EQ(connection->readTimeout(answer.data(), answer.size(), 1000), 9);
    EXPECT_EQ(hexText(answer), "00 00 DD 0E E9 02 5A 0C F6");
    // Two writes but one answer: the output report queues none, so a second read runs into its 1
    // ms timeout and returns 0.
    EXPECT_EQ(connection->readTimeout(answer.data(), answer.size(), 1), 0);

    const std::uint8_t shortReport[4] = {};
    // A report of 4 bytes instead of 9 is refused with -1 and not logged, so the log still holds
    // the two whole reports.
    EXPECT_EQ(connection->write(shortReport, sizeof shortReport), -1);
    ASSERT_EQ(generator->wireLog().size(), 2u);
    EXPECT_EQ(hexText(generator->wireLog()[0].report), Output12_5MHz);
    EXPECT_EQ(hexText(generator->wireLog()[1].report), StatusRequest);
}

TEST_F(SimulatedBusTest, WithheldAnswerTimesOut) {
    const auto generator = bus->plugGenerator();
    generator->setWithholdAnswers(true);
    const auto connection = openOrFail(*backend, paths(*backend).at(0));
    ASSERT_TRUE(connection);
    EXPECT_EQ(writeReport(*connection, StatusRequest), 9);
    protocol::StatusReport answer{};
    EXPECT_EQ(connection->readTimeout(answer.data(), answer.size(), 5), 0);
    // The request did arrive; it is the answer alone that is held back, and the reader sees a
    // plain timeout (0), not a failure (-1).
    EXPECT_EQ(generator->wireLog().size(), 1u);
}

TEST_F(SimulatedBusTest, FailingWritesReachNothing) {
    const auto generator = bus->plugGenerator();
    const auto connection = openOrFail(*backend, paths(*backend).at(0));
    ASSERT_TRUE(connection);
    generator->setWritesFail(true);
    EXPECT_EQ(writeReport(*connection, Output12_5MHz), -1);
    EXPECT_EQ(writeReport(*connection, StatusRequest), -1);
    EXPECT_TRUE(generator->wireLog().empty());
    EXPECT_FALSE(generator->takeAnswer());
    // Equal to the state of a fresh generator: the refused output report changed no setting.
    EXPECT_EQ(generator->state(), SimulatedGenerator().state());

    // The failure is a switch that holds until it is cleared: both writes above failed, and the
    // same connection works again afterwards.
    generator->setWritesFail(false);
    EXPECT_EQ(writeReport(*connection, Output12_5MHz), 9);
    EXPECT_EQ(generator->wireLog().size(), 1u);
}

TEST_F(SimulatedBusTest, SlowWriteTakesItsDelay) {
    const auto generator = bus->plugGenerator();
    const auto connection = openOrFail(*backend, paths(*backend).at(0));
    ASSERT_TRUE(connection);
    generator->setWriteDelay(30ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(writeReport(*connection, StatusRequest), 9);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    ASSERT_EQ(generator->wireLog().size(), 1u);
    // The log entry is stamped once the delay is over, not when the write begins.
    EXPECT_GE(generator->wireLog()[0].at - start, 30ms);
}

// Carries the generator's own vendor and product ids but is plugged as a plain device, so matching
// ids do not make it answer.
TEST_F(SimulatedBusTest, OtherDeviceTakesWritesAndNeverAnswers) {
    const std::string path =
        bus->plugDevice(protocol::GeneratorVendorId, protocol::GeneratorProductId);
    const auto connection = openOrFail(*backend, path);
    ASSERT_TRUE(connection);
    EXPECT_EQ(writeReport(*connection, StatusRequest), 9);
    protocol::StatusReport answer{};
    EXPECT_EQ(connection->readTimeout(answer.data(), answer.size(), 5), 0);
    bus->unplugDevice(path);
    EXPECT_EQ(writeReport(*connection, StatusRequest), -1);
    // While the device was attached the same read returned 0; after the unplug it is -1, which
    // lets a reader tell silence from a lost device.
    EXPECT_EQ(connection->readTimeout(answer.data(), answer.size(), 5), -1);
}

// Nothing is plugged in here. The refusal comes back as an error text that names the path, not as
// an exception.
TEST_F(SimulatedBusTest, OpeningAnAbsentDeviceFailsWithWords) {
    const auto absent = backend->open("sim:1");
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error(), "The device sim:1 is no longer attached.");
    EXPECT_FALSE(backend->open(""));
}

TEST_F(SimulatedBusTest, CountsOpensAndCloses) {
    const auto generator = bus->plugGenerator();
    const std::string path = paths(*backend).at(0);
    auto first = openOrFail(*backend, path);
    auto second = openOrFail(*backend, path);
    EXPECT_EQ(generator->openCount(), 2);
    EXPECT_EQ(generator->closeCount(), 0);
    // Destroying a connection is what counts as its close; the other handle to the same generator
    // stays open.
    first.reset();
    EXPECT_EQ(generator->closeCount(), 1);
    bus->unplugGenerator(generator);
    second.reset(); // the host still closes its handle after the device left
    EXPECT_EQ(generator->openCount(), 2);
    EXPECT_EQ(generator->closeCount(), 2);
}

TEST_F(SimulatedBusTest, ReplugKeepsSettingsButNotTheOldAttachment) {
    const auto generator = bus->plugGenerator();
    const std::string oldPath = paths(*backend).at(0);
    const auto oldConnection = openOrFail(*backend, oldPath);
    ASSERT_TRUE(oldConnection);
    EXPECT_EQ(writeReport(*oldConnection, Output12_5MHz), 9);
    EXPECT_EQ(writeReport(*oldConnection, StatusRequest), 9); // answer left unread

    bus->unplugGenerator(generator);
    protocol::StatusReport answer{};
    // The unread answer is not handed out any more: with a timeout of 0 the read gives -1 at once,
    // not 9.
    EXPECT_EQ(oldConnection->readTimeout(answer.data(), answer.size(), 0), -1);
    EXPECT_EQ(writeReport(*oldConnection, StatusRequest), -1);
    EXPECT_FALSE(backend->open(oldPath));

    bus->plugGenerator(generator);
    const std::vector<std::string> newPaths = paths(*backend);
    ASSERT_EQ(newPaths.size(), 1u);
    // A replug gives the same generator a new path. A holder of the old path or connection has to
    // enumerate and open again; the old connection stays dead although the device is back.
    EXPECT_NE(newPaths[0], oldPath);
    EXPECT_EQ(oldConnection->readTimeout(answer.data(), answer.size(), 0), -1);

    const auto connection = openOrFail(*backend, newPaths[0]);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->readTimeout(answer.data(), answer.size(), 0), 0) << "stale answer";
    EXPECT_EQ(writeReport(*connection, StatusRequest), 9);
    EXPECT_EQ(connection->readTimeout(answer.data(), answer.size(), 1000), 9);
    // No output report was sent since the replug, so these bytes show that the settings written
    // over the old connection survived.
    EXPECT_EQ(hexText(answer), "00 00 DD 0E E9 02 5A 0C F6");
}

TEST_F(SimulatedBusTest, BackendAndConnectionOutliveTheBus) {
    backend->watch([&] { ++changes; });
    bus->plugGenerator();
    const std::string path = paths(*backend).at(0);
    const auto connection = openOrFail(*backend, path);
    ASSERT_TRUE(connection);

    // Neither the backend nor the connection keeps the bus alive. From here on the list is empty,
    // opening is refused, and both write and read return -1.
    bus.reset();
    runEventLoopOnce();
    EXPECT_EQ(changes, 1); // the plug, queued before the bus went
    EXPECT_TRUE(backend->enumerate().empty());
    EXPECT_FALSE(backend->open(path));
    protocol::StatusReport answer{};
    EXPECT_EQ(writeReport(*connection, StatusRequest), -1);
    EXPECT_EQ(connection->readTimeout(answer.data(), answer.size(), 0), -1);
}

TEST_F(SimulatedBusTest, ConnectionOutlivesItsBackend) {
    bus->plugGenerator();
    auto connection = openOrFail(*backend, paths(*backend).at(0));
    ASSERT_TRUE(connection);
    // The connection does not need the backend that opened it: as long as the bus is there, a
    // request is still answered.
    backend.reset();
    EXPECT_EQ(writeReport(*connection, StatusRequest), 9);
    protocol::StatusReport answer{};
    EXPECT_EQ(connection->readTimeout(answer.data(), answer.size(), 1000), 9);
}

} // namespace
} // namespace dds::sim
