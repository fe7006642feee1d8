// SPDX-License-Identifier: MIT
// Where hot-plug is polled, a quick unplug and replug leaves the list as it was: the held
// device's failed reader is what raises the device change.

#include "backend_test_support.h"

namespace backend_test {
namespace {

using dds::device::HidController;
using dds::device::HidDevice;
using Clock = std::chrono::steady_clock;

const fake_hidapi::Payload Status{0x00, 0xE8, 0x76, 0x48, 0x17, 0x10, 0x27, 0xD3};

void replugWithinOnePoll() {
    fake_hidapi::unplug(GeneratorPath);
    fake_hidapi::plug(generator());
}

TEST_F(FakeBusTest, AFailedReadOnTheHeldDeviceRaisesOneDeviceChange) {
    fake_hidapi::plug(generator());
    HidController &c = controller(); // polled once an hour: the list never tells
    std::vector<Clock::time_point> changes;
    QObject::connect(&c, &HidController::OnDeviceChange, [&] { changes.push_back(Clock::now()); });
    ASSERT_TRUE(pumpUntil([&] { return changes.size() == 1; })); // the one at start-up

    HidDevice *held = checkOut(GeneratorPath);
    ASSERT_NE(held, nullptr);
    int events = 0;
    onData(c, countingEvents(events));
    held->SetDataEvent();
    replugWithinOnePoll();
    ASSERT_TRUE(pumpUntil([&] { return changes.size() == 2; }));
    pumpFor(150ms);
    EXPECT_EQ(changes.size(), 2u);

    // As the window does on a change: check in, and out again; the generator answers.
    c.CheckIn(held);
    held = checkOut(GeneratorPath);
    ASSERT_NE(held, nullptr);
    held->SetDataEvent();
    fake_hidapi::sendInput(GeneratorPath, Status);
    ASSERT_TRUE(pumpUntil([&] { return events == 1; }));

    // A device that keeps failing does not keep the holder re-enumerating.
    replugWithinOnePoll();
    ASSERT_TRUE(pumpUntil([&] { return changes.size() == 3; }));
    EXPECT_GE(changes[2] - changes[1], HidController::ReadFailureSpacing - 50ms);
    c.CheckIn(held);
}

// A reader stopped by the check-in, or one whose device was checked in before its failure
// reached the main thread, raises nothing.
TEST_F(FakeBusTest, AReaderEndedByCheckInRaisesNothing) {
    fake_hidapi::plug(generator());
    HidController &c = controller();
    int changes = 0;
    QObject::connect(&c, &HidController::OnDeviceChange, [&] { ++changes; });
    ASSERT_TRUE(pumpUntil([&] { return changes == 1; }));

    HidDevice *held = checkOut(GeneratorPath);
    ASSERT_NE(held, nullptr);
    held->SetDataEvent();
    c.CheckIn(held);
    ASSERT_TRUE(threadsEnded());

    held = checkOut(GeneratorPath);
    ASSERT_NE(held, nullptr);
    held->SetDataEvent();
    fake_hidapi::unplug(GeneratorPath);
    // The reader has failed; the main thread has not heard of it yet.
    const auto until = Clock::now() + 5s;
    while (HidController::runningThreads() != 1 && Clock::now() < until)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(HidController::runningThreads(), 1);
    c.CheckIn(held);
    pumpFor(100ms);
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace backend_test
