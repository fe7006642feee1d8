// SPDX-License-Identifier: MIT
// WriteFile queues to the device's writer like the senders do: it never waits on the device.

#include "seam_fixture.h"

namespace seam_test {
namespace {

// Checks WriteFile on a checked-out device: a raw report must reach the wire between two submitted
// commands, and a refused call must send nothing. Both tests check a device out through the
// fixture, call WriteFile, then pump before they look at what the generator received.
TEST_F(SeamTest, WriteFileQueuesBehindTheSendersAndReturnsAtOnce) {
    HidDevice *held = checkOut();
    ASSERT_NE(held, nullptr);
    generator->setWriteDelay(50ms);

    held->submit(command(1), WriteClass::Command);
    const OutputReport output{0x00, 0x20, 0x00, 0xDD, 0x0E, 0xE9, 0x02, 0x5A, 0x0C};
    std::uint32_t written = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(held->WriteFile(output.data(), output.size(), written));
    // The generator needs 50 ms for a write, so returning within 20 ms shows that the call waited
    // neither for command(1) nor for its own report.
    EXPECT_LT(Clock::now() - start, 20ms);
    EXPECT_EQ(written, 9u);
    held->submit(command(2), WriteClass::Command);

    const std::vector<OutputReport> expected{command(1), output, command(2)};
    ASSERT_TRUE(pumpUntil([&] { return received().size() >= expected.size(); }));
    EXPECT_EQ(received(), expected);
    controller->CheckIn(held);
}

TEST_F(SeamTest, WriteFileRefusesWhatItCannotSend) {
    HidDevice *held = checkOut();
    ASSERT_NE(held, nullptr);
    const OutputReport report = command(7);
    const struct {
        const char *name;
        const std::uint8_t *buffer;
        std::uint32_t length;
    } cases[] = {
        {"no buffer", nullptr, 9},
        {"short", report.data(), 8},
        {"empty", report.data(), 0},
        {"longer than a report", report.data(), 10},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // Starts at 5 so that the 0 expected below proves a refused call resets the count.
        std::uint32_t written = 5;
        EXPECT_FALSE(held->WriteFile(test.buffer, test.length, written));
        EXPECT_EQ(written, 0u);
    }

    // Checked in, it takes nothing.
    HidDevice *device = held;
    controller->CheckIn(held);
    std::uint32_t written = 5;
    EXPECT_FALSE(device->WriteFile(report.data(), report.size(), written));
    EXPECT_EQ(written, 0u);
    // Gives a report queued by mistake time to arrive before the log is checked.
    pumpFor(50ms);
    EXPECT_TRUE(received().empty());
}

} // namespace
} // namespace seam_test
