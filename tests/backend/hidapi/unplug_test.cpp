// SPDX-License-Identifier: MIT
#include "backend_test_support.h"

namespace backend_test {
namespace {

using dds::device::HidController;
using dds::device::HidDevice;
using dds::protocol::OutputReport;
using dds::protocol::WriteClass;

const OutputReport Command{0x00, 0x12, 0x01, 0, 0, 0, 0, 0, 0};

TEST_F(FakeBusTest, UnplugWhileReadingEndsTheReaderWithoutADataEvent) {
    HidDevice *held = checkOutGenerator();
    ASSERT_NE(held, nullptr);
    int events = 0;
    onData(*controller_, countingEvents(events));
    held->SetDataEvent();
    ASSERT_EQ(HidController::runningThreads(), 2);

    fake_hidapi::unplug(GeneratorPath);
    // The reader ends on its own; the writer waits for the check-in.
    ASSERT_TRUE(pumpUntil([] { return HidController::runningThreads() == 1; }));

    // Writes after the unplug are taken and fail on the writer thread without a word.
    held->submit(Command, WriteClass::Command);
    pumpFor(50ms);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(fake_hidapi::writes(GeneratorPath).empty());

    controller_->CheckIn(held);
    EXPECT_TRUE(threadsEnded());
    EXPECT_EQ(fake_hidapi::openHandles(GeneratorPath), 0);
}

TEST_F(FakeBusTest, UnplugDuringAWriteLetsCheckInFinish) {
    HidDevice *held = checkOutGenerator();
    ASSERT_NE(held, nullptr);
    held->SetDataEvent();

    fake_hidapi::holdWrites(true);
    for (int i = 0; i < 10; ++i)
        held->submit(Command, WriteClass::Command);
    ASSERT_TRUE(fake_hidapi::waitForWritesInProgress(1, 5s));
    fake_hidapi::unplug(GeneratorPath);

    const auto start = std::chrono::steady_clock::now();
    controller_->CheckIn(held);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    // The failed write ends the drain: the other nine are not tried.
    EXPECT_TRUE(threadsEnded());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(fake_hidapi::writes(GeneratorPath).empty());
}

TEST_F(FakeBusTest, DestroyingTheControllerChecksInWhatIsStillOut) {
    HidDevice *held = checkOutGenerator();
    ASSERT_NE(held, nullptr);
    held->SetDataEvent();
    for (int n = 0; n < 20; ++n)
        fake_hidapi::sendInput(GeneratorPath, {1, 2, 3, 4, 5, 6, 7, 8});
    held->submit(Command, WriteClass::Command);

    controller_.reset();
    EXPECT_EQ(HidController::runningThreads(), 0);
    EXPECT_EQ(fake_hidapi::openHandles(GeneratorPath), 0);
    pumpFor(50ms); // reports still on their way to the main thread go nowhere
}

} // namespace
} // namespace backend_test
