// SPDX-License-Identifier: MIT
#include "backend_test_support.h"

#include "device/hidapi/change_coalescer.h"
#include "device/hidapi/polling_watcher.h"
#include "device/hidapi/udev_monitor.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace backend_test {
namespace {

using dds::device::ChangeCoalescer;
using dds::device::HidController;
using dds::device::PollingWatcher;

// Follows plug events from the hot-plug sources to the device change that listeners get. The first
// tests run a whole controller on the fake bus; the later ones take the polling watcher, the
// coalescer that merges bursts, and the backend's choice of source one at a time. Changes are
// raised from the event loop, so the controller and coalescer tests pump until the expected count
// is reached. Several then pump on, because a surplus change would only show up later.
TEST_F(FakeBusTest, FirstDeviceChangeComesOnceAfterTheEventLoopStarts) {
    fake_hidapi::plug(generator());
    HidController &c = controller(20ms);
    int changes = 0;
    QObject::connect(&c, &HidController::OnDeviceChange, [&] { ++changes; });
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(pumpUntil([&] { return changes > 0; }));
    pumpFor(150ms);
    EXPECT_EQ(changes, 1);
}

TEST_F(FakeBusTest, EachArrivalAndRemovalRaisesOneDeviceChange) {
    HidController &c = controller(20ms);
    int changes = 0;
    QObject::connect(&c, &HidController::OnDeviceChange, [&] { ++changes; });
    // The start-up change is let through first, or it would be counted for the first step; this is
    // why expected starts at 1.
    ASSERT_TRUE(pumpUntil([&] { return changes == 1; }));

    const fake_hidapi::Device mouse{
        .path = "/dev/hidraw0", .vendorId = 0x046D, .productId = 0xC52B, .collections = 2};
    const struct {
        const char *name;
        std::function<void()> change;
    } steps[] = {
        {"generator plugged", [] { fake_hidapi::plug(generator()); }},
        {"mouse plugged", [&] { fake_hidapi::plug(mouse); }},
        {"generator unplugged", [] { fake_hidapi::unplug(GeneratorPath); }},
        {"another device at the same node",
         [] {
             // Nothing is pumped between the two calls, so this must count as one change. The path
             // stays the same and only the ids differ, so comparing paths alone would miss it.
             fake_hidapi::unplug("/dev/hidraw0");
             fake_hidapi::plug({.path = "/dev/hidraw0", .vendorId = 0x1234, .productId = 0x0001});
         }},
    };
    int expected = 1;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        ++expected;
        ASSERT_TRUE(pumpUntil([&] { return changes == expected; }));
        pumpFor(100ms);
        EXPECT_EQ(changes, expected);
    }
}

TEST(PollingWatcherTest, RaisesAChangeOnlyWhenTheListDiffers) {
    std::vector<std::string> attached{"a", "b"};
    int changes = 0;
    // With an interval of an hour the timer stays out of the way, and the direct calls to poll
    // decide when the lists are compared.
    PollingWatcher watcher([&] { return attached; }, [&] { ++changes; }, std::chrono::hours(1));
    const struct {
        const char *name;
        std::vector<std::string> now;
        // A running total, not a count per step: "one added" brings it to 1, "same again" leaves
        // it there and "one removed" makes it 2.
        int changes;
    } polls[] = {
        {"nothing changed", {"a", "b"}, 0},
        {"listed in another order", {"b", "a"}, 0},
        {"one added", {"b", "a", "c"}, 1},
        {"same again", {"a", "b", "c"}, 1},
        {"one removed", {"a", "c"}, 2},
        {"one replaced", {"a", "d"}, 3},
        {"all gone", {}, 4},
    };
    for (const auto &step : polls) {
        SCOPED_TRACE(step.name);
        attached = step.now;
        watcher.poll();
        EXPECT_EQ(changes, step.changes);
    }
}

TEST(ChangeCoalescerTest, ABurstOfEventsIsOneChange) {
    int changes = 0;
    ChangeCoalescer coalescer([&] { ++changes; }, 30ms);
    // The second round shows that the coalescer starts afresh after raising a change.
    for (int burst = 1; burst <= 2; ++burst) {
        SCOPED_TRACE(burst);
        // Five events with no pumping between them fall within one 30 ms window; only the first is
        // an arrival.
        for (int i = 0; i < 5; ++i)
            coalescer.noteEvent(i == 0);
        ASSERT_TRUE(pumpUntil([&] { return changes == burst; }));
        pumpFor(100ms);
        EXPECT_EQ(changes, burst);
    }
}

TEST(ChangeCoalescerTest, AFlappingDeviceStillGetsItsChangeRaised) {
    int changes = 0;
    ChangeCoalescer coalescer([&] { ++changes; }, 100ms);
    // Events every 20 ms would keep a quiet window from ever closing.
    const auto until = std::chrono::steady_clock::now() + ChangeCoalescer::LongestBurst + 500ms;
    // The time limit makes a coalescer that never raises a change fail the test instead of hanging
    // it.
    while (changes == 0 && std::chrono::steady_clock::now() < until) {
        coalescer.noteEvent(true);
        pumpFor(20ms);
    }
    EXPECT_GE(changes, 1);
}

TEST(ChangeCoalescerTest, AFailedOpenIsRetriedOnlyShortlyAfterAnArrival) {
    int changes = 0;
    ChangeCoalescer coalescer([&] { ++changes; }, 10ms, 20ms, 400ms);
    EXPECT_FALSE(coalescer.retryAfterFailedOpen()); // nothing arrived yet

    coalescer.noteEvent(false); // a removal
    ASSERT_TRUE(pumpUntil([&] { return changes == 1; }));
    // A change was raised, but by a removal, and only an arrival makes a retry worthwhile.
    EXPECT_FALSE(coalescer.retryAfterFailedOpen());

    coalescer.noteEvent(true);
    ASSERT_TRUE(pumpUntil([&] { return changes == 2; }));
    // True promises another change: the third one comes without any further event being noted.
    EXPECT_TRUE(coalescer.retryAfterFailedOpen());
    ASSERT_TRUE(pumpUntil([&] { return changes == 3; }));

    // Sleeping 450 ms outlasts the 400 ms given to the constructor, so the arrival is now too long
    // ago. The pumping afterwards shows that a refused retry raises nothing.
    std::this_thread::sleep_for(450ms);
    EXPECT_FALSE(coalescer.retryAfterFailedOpen());
    pumpFor(60ms);
    EXPECT_EQ(changes, 3);
}

TEST(UdevMonitorTest, ListensToUdevWhereItRunsAndToTheKernelOtherwise) {
    auto monitor = dds::device::UdevMonitor::create([] {});
    if (!monitor)
        GTEST_SKIP() << "no netlink monitor can be had here; the backend polls instead";
    // The expected source depends on the machine running the test, so it is worked out here from
    // udev's control socket.
    const bool udevRuns = access("/run/udev/control", F_OK) == 0;
    EXPECT_EQ(monitor->source(), udevRuns ? "udev" : "kernel");

    dds::device::HidapiBackend backend;
    backend.watch([] {});
    EXPECT_EQ(backend.hotplugSource(), monitor->source());
}

TEST(HidapiBackendTest, FallsBackToPollingWhenAskedAndInitialisesHidapiOnce) {
    dds::device::HidapiBackend first(dds::device::HidapiBackend::Hotplug::Polling);
    dds::device::HidapiBackend second(dds::device::HidapiBackend::Hotplug::Polling);
    // The source stays empty until watch is called, as it is only settled then.
    EXPECT_EQ(first.hotplugSource(), "");
    first.watch([] {});
    EXPECT_EQ(first.hotplugSource(), "polling");
    EXPECT_EQ(fake_hidapi::initCalls(), 1);
}

} // namespace
} // namespace backend_test
