// SPDX-License-Identifier: MIT
// Check-in lets the commands already issued reach the device, without the main thread
// waiting for them, and within bounds: the drain's deadline, the first failed write, and the
// controller's end.

#include "backend_test_support.h"
#include "device/device_session.h"
#include "writer_steps.h"

#include <vector>

namespace backend_test {
namespace {

using dds::device::DrainDeadline;
using dds::device::DrainGrace;
using dds::device::HidController;
using dds::device::HidDevice;
using Clock = std::chrono::steady_clock;

void submitAll(HidDevice &device, const std::vector<Step> &steps) {
    for (const Step &step : steps)
        device.submit(report(step), step.kind);
}

// A check-in never waits on the device: here every write is held while it runs.
TEST_F(FakeBusTest, CheckInWritesTheCommandsIssuedAndDropsPollsAndSweepPoints) {
    HidDevice *held = checkOutGenerator();
    ASSERT_NE(held, nullptr);
    held->SetDataEvent();

    fake_hidapi::holdWrites(true);
    held->submit(report(command(1)), WriteClass::Command);
    ASSERT_TRUE(fake_hidapi::waitForWritesInProgress(1, 5s));
    submitAll(*held, {command(2), sweep(1), poll(), command(3), sweep(2), command(4)});
    const auto start = Clock::now();
    controller_->CheckIn(held);
    EXPECT_LT(Clock::now() - start, 200ms); // a check-in that waited would wait for ever
    EXPECT_EQ(held, nullptr);

    fake_hidapi::holdWrites(false);
    EXPECT_TRUE(threadsEnded());
    EXPECT_EQ(fake_hidapi::writes(GeneratorPath),
              wire({command(1), command(2), command(3), command(4)}));
    EXPECT_EQ(fake_hidapi::openHandles(GeneratorPath), 0);
}

// Checked out again while the last check-out still drains: the new reports queue behind it.
TEST_F(FakeBusTest, ReportsOfTheNextCheckOutNeverOvertakeTheDrain) {
    HidDevice *held = checkOutGenerator();
    ASSERT_NE(held, nullptr);
    fake_hidapi::setWriteDelay(15ms);
    submitAll(*held, {command(1), command(2), command(3), command(4), command(5)});
    controller_->CheckIn(held);

    held = checkOut(GeneratorPath);
    ASSERT_NE(held, nullptr);
    submitAll(*held, {command(9), poll(), command(10)});
    const auto expected = wire({command(1), command(2), command(3), command(4), command(5),
                                command(9), poll(), command(10)});
    ASSERT_TRUE(
        pumpUntil([&] { return fake_hidapi::writes(GeneratorPath).size() >= expected.size(); }));
    EXPECT_EQ(fake_hidapi::writes(GeneratorPath), expected);
    controller_->CheckIn(held);
}

TEST_F(FakeBusTest, TheDrainDropsWhatIsLeftAtItsDeadline) {
    HidDevice *held = checkOutGenerator();
    ASSERT_NE(held, nullptr);
    const auto writeTime = 100ms;
    fake_hidapi::setWriteDelay(writeTime);
    std::vector<Step> steps;
    for (int tag = 1; tag <= 10; ++tag)
        steps.push_back(command(tag));
    submitAll(*held, steps);
    const auto start = Clock::now();
    controller_->CheckIn(held);
    ASSERT_TRUE(threadsEnded());
    // Three writes fit before the deadline; the one under way then may still finish.
    EXPECT_LT(Clock::now() - start, DrainDeadline + 2 * writeTime + 100ms);
    const auto written = fake_hidapi::writes(GeneratorPath);
    EXPECT_GE(written.size(), 2u);
    EXPECT_LE(written.size(), 4u);
    const auto expected = wire(steps);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), expected.begin()));
}

// Closing right after a Set: the controller's end waits for the drain.
TEST_F(FakeBusTest, TheControllersEndWaitsForTheDrain) {
    HidDevice *held = checkOutGenerator();
    ASSERT_NE(held, nullptr);
    fake_hidapi::setWriteDelay(10ms);
    const std::vector<Step> steps{command(1), command(2), command(3), poll(), command(4)};
    submitAll(*held, steps);
    controller_.reset();
    EXPECT_EQ(fake_hidapi::writes(GeneratorPath),
              wire({command(1), command(2), command(3), command(4)}));
    EXPECT_EQ(HidController::runningThreads(), 0);
    EXPECT_EQ(fake_hidapi::openHandles(GeneratorPath), 0);
}

// A write that never returns holds up the controller's end by the deadline only; the drain
// then finishes on its own once the write returns, and closes the device.
TEST_F(FakeBusTest, ADrainStuckInAWriteDoesNotHoldUpTheControllersEnd) {
    HidDevice *held = checkOutGenerator();
    ASSERT_NE(held, nullptr);
    held->SetDataEvent();
    fake_hidapi::holdWrites(true);
    submitAll(*held, {command(1), command(2), command(3)});
    ASSERT_TRUE(fake_hidapi::waitForWritesInProgress(1, 5s));

    const auto start = Clock::now();
    controller_.reset();
    const auto took = Clock::now() - start;
    EXPECT_GE(took, DrainDeadline);
    EXPECT_LT(took, DrainDeadline + DrainGrace + 200ms);
    EXPECT_GE(HidController::runningThreads(), 1);

    fake_hidapi::holdWrites(false);
    ASSERT_TRUE(pumpUntil([] {
        return HidController::runningThreads() == 0 && fake_hidapi::openHandles(GeneratorPath) == 0;
    }));
    EXPECT_EQ(fake_hidapi::writes(GeneratorPath), wire({command(1)}));
}

} // namespace
} // namespace backend_test
