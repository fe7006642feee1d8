// SPDX-License-Identifier: MIT
// submit queues to the device's writer: it never waits on the device, keeps the callers'
// order, and a device that is not checked out takes nothing.

#include "seam_fixture.h"

namespace seam_test {
namespace {

TEST_F(SeamTest, SubmitReturnsAtOnceAndKeepsTheOrder) {
    HidDevice *held = checkOut();
    ASSERT_NE(held, nullptr);
    generator->setWriteDelay(300ms);

    held->submit(command(1), WriteClass::Command);
    const OutputReport output{0x00, 0x20, 0x00, 0xDD, 0x0E, 0xE9, 0x02, 0x5A, 0x0C};
    const auto start = Clock::now();
    held->submit(output, WriteClass::Command);
    EXPECT_LT(Clock::now() - start, 100ms); // a submit that waited would wait 300 ms
    held->submit(command(2), WriteClass::Command);

    const std::vector<OutputReport> expected{command(1), output, command(2)};
    ASSERT_TRUE(pumpUntil([&] { return received().size() >= expected.size(); }));
    EXPECT_EQ(received(), expected);
    controller->CheckIn(held);
}

TEST_F(SeamTest, SubmitToACheckedInDeviceSendsNothing) {
    HidDevice *held = checkOut();
    ASSERT_NE(held, nullptr);
    HidDevice *device = held;
    controller->CheckIn(held);

    device->submit(command(7), WriteClass::Command);
    device->submit(command(8), WriteClass::SweepPoint);
    pumpFor(50ms);
    EXPECT_TRUE(received().empty());
}

} // namespace
} // namespace seam_test
