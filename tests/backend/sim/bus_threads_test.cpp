// SPDX-License-Identifier: MIT
#include "bus_test_support.h"
#include "sim/simulated_bus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace dds::sim {
namespace {

using namespace std::chrono_literals;
using test::writeReport;

// The generator answers these nine zero bytes with one status report.
constexpr const char *StatusRequest = "00 00 00 00 00 00 00 00 00";
// Far longer than any test may take: a call that returns early was ended by the unplug.
constexpr int LongTimeoutMs = 60'000;
// Must stay well under LongTimeoutMs: a future ready within 10 s cannot owe it to the call's own
// 60 s running out.
constexpr auto Prompt = 10s;

// Members are initialised in this order: the generator has to be on the bus before the
// connection's initialiser enumerates, since at(0) throws on an empty list. A refused open leaves
// connection null, so the tests assert it first.
struct Attached {
    std::shared_ptr<SimulatedBus> bus = SimulatedBus::create();
    std::unique_ptr<device::HidBackend> backend = bus->makeBackend();
    std::shared_ptr<SimulatedGenerator> generator = bus->plugGenerator();
    std::unique_ptr<device::HidConnection> connection =
        test::openOrFail(*backend, backend->enumerate().at(0).path);
};

// A status read on its own thread that would wait far longer than any test may take.
std::future<int> startBlockedRead(device::HidConnection &connection) {
    // The future's destructor waits for the thread, so a read that nothing ends holds up the test
    // for its full timeout. The connection is captured by reference and must outlive the future,
    // which the tests therefore declare after Attached.
    return std::async(std::launch::async, [&connection] {
        protocol::StatusReport answer{};
        return connection.readTimeout(answer.data(), answer.size(), LongTimeoutMs);
    });
}

TEST(SimulatedBusThreadsTest, AnswerEndsABlockedRead) {
    Attached device;
    ASSERT_TRUE(device.connection);
    auto read = startBlockedRead(*device.connection);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(writeReport(*device.connection, StatusRequest), 9);
    ASSERT_EQ(read.wait_for(Prompt), std::future_status::ready);
    EXPECT_EQ(read.get(), 9);
}

TEST(SimulatedBusThreadsTest, UnplugEndsABlockedRead) {
    Attached device;
    ASSERT_TRUE(device.connection);
    auto read = startBlockedRead(*device.connection);
    std::this_thread::sleep_for(20ms); // most likely blocked by now; either way it must end
    device.bus->unplugGenerator(device.generator);
    ASSERT_EQ(read.wait_for(Prompt), std::future_status::ready);
    EXPECT_EQ(read.get(), -1);
    test::runEventLoopOnce();
}

TEST(SimulatedBusThreadsTest, UnplugEndsASlowWrite) {
    Attached device;
    ASSERT_TRUE(device.connection);
    device.generator->setWriteDelay(std::chrono::milliseconds(LongTimeoutMs));
    auto write = std::async(std::launch::async,
                            [&] { return writeReport(*device.connection, StatusRequest); });
    std::this_thread::sleep_for(20ms);
    device.bus->unplugGenerator(device.generator);
    ASSERT_EQ(write.wait_for(Prompt), std::future_status::ready);
    EXPECT_EQ(write.get(), -1);
    // A report is logged after its delay, so a write cut short leaves no entry.
    EXPECT_TRUE(device.generator->wireLog().empty());
    test::runEventLoopOnce();
}

TEST(SimulatedBusThreadsTest, BusGoingAwayEndsABlockedRead) {
    Attached device;
    ASSERT_TRUE(device.connection);
    auto read = startBlockedRead(*device.connection);
    std::this_thread::sleep_for(20ms);
    // Drops the test's reference to the bus while backend, generator and connection live on; the
    // read has to end although nothing was unplugged.
    device.bus.reset();
    ASSERT_EQ(read.wait_for(Prompt), std::future_status::ready);
    EXPECT_EQ(read.get(), -1);
}

// A writer and a reader thread, as a checked-out device has, while the main thread looks at
// the generator and finally pulls it out.
TEST(SimulatedBusThreadsTest, WriterAndReaderRunUntilUnplug) {
    Attached device;
    ASSERT_TRUE(device.connection);
    std::atomic<int> written{0};
    std::atomic<int> read{0};
    std::thread writer([&] {
        while (writeReport(*device.connection, StatusRequest) == 9) {
            ++written;
            std::this_thread::sleep_for(100us);
        }
    });
    std::thread reader([&] {
        protocol::StatusReport answer{};
        int result;
        // 0 is a timeout and keeps the loop going; the -1 after the unplug ends it.
        while ((result = device.connection->readTimeout(answer.data(), answer.size(), 5)) >= 0)
            if (result == 9)
                ++read;
    });
    const auto deadline = std::chrono::steady_clock::now() + Prompt;
    while (read < 50 && std::chrono::steady_clock::now() < deadline) {
        (void)device.generator->state();
        (void)device.generator->wireLog();
        std::this_thread::sleep_for(1ms);
    }
    device.bus->unplugGenerator(device.generator);
    // The unplug ends both loops, so it has to come before the joins; the counts are final once
    // both threads are done.
    writer.join();
    reader.join();
    EXPECT_GE(read, 50);
    // An answer needs a request, but the last answers may still be unread at the unplug, so read
    // can fall short of written.
    EXPECT_LE(read, written);
    EXPECT_EQ(device.generator->wireLog().size(), static_cast<std::size_t>(written));
    test::runEventLoopOnce();
}

} // namespace
} // namespace dds::sim
