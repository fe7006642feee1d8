// SPDX-License-Identifier: MIT
#include "backend_test_support.h"

#include <vector>

namespace backend_test {
namespace {

using dds::device::HidController;
using dds::device::HidDevice;

fake_hidapi::Payload numbered(int n) {
    return {static_cast<std::uint8_t>(n), 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(0xA0 + n)};
}

// Records the first payload byte of every data event, and what ReadFile gave for it.
struct Recorder {
    std::vector<int> events;
    std::vector<int> reads;

    DataHandler handler() {
        return [this](HidDevice &device, std::uint8_t reportId, const std::uint8_t *data,
                      std::uint16_t size) {
            EXPECT_EQ(reportId, 0);
            EXPECT_EQ(size, 8);
            events.push_back(data[0]);
            std::uint8_t buffer[9];
            std::uint32_t read = 0;
            if (device.ReadFile(buffer, sizeof buffer, read))
                reads.push_back(buffer[1]);
        };
    }
};

TEST_F(FakeBusTest, EveryReportIsDeliveredOnceInArrivalOrder) {
    HidDevice *held = checkOutGenerator();
    ASSERT_NE(held, nullptr);
    Recorder recorder;
    onData(*controller_, recorder.handler());
    held->SetDataEvent();
    EXPECT_EQ(HidController::runningThreads(), 2);

    std::vector<int> sent;
    for (int n = 1; n <= 40; ++n) {
        fake_hidapi::sendInput(GeneratorPath, numbered(n));
        sent.push_back(n);
    }
    ASSERT_TRUE(pumpUntil([&] { return recorder.events.size() >= sent.size(); }));
    pumpFor(50ms);
    EXPECT_EQ(recorder.events, sent);
    EXPECT_EQ(recorder.reads, sent);

    // Nothing more to read, and ReadFile does not wait for more.
    std::uint8_t buffer[9];
    std::uint32_t read = 7;
    EXPECT_FALSE(held->ReadFile(buffer, sizeof buffer, read));
    EXPECT_EQ(read, 0u);
    controller_->CheckIn(held);
}

TEST_F(FakeBusTest, ReportsReadBeforeCheckInAreNeverDelivered) {
    // Checked out again at once, the reports of the earlier check-out are still on their way
    // to the main thread when the new one begins.
    for (const bool checkOutAgainAtOnce : {false, true}) {
        SCOPED_TRACE(checkOutAgainAtOnce ? "checked out again at once" : "left checked in");
        fake_hidapi::reset();
        HidDevice *held = checkOutGenerator();
        ASSERT_NE(held, nullptr);
        Recorder recorder;
        onData(*controller_, recorder.handler());
        held->SetDataEvent();

        for (int n = 1; n <= 30; ++n)
            fake_hidapi::sendInput(GeneratorPath, numbered(n));
        // The reader has taken them all and handed them on; the main thread has not run yet.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (fake_hidapi::reportsRead(GeneratorPath) < 30 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(fake_hidapi::reportsRead(GeneratorPath), 30u);
        controller_->CheckIn(held);

        if (checkOutAgainAtOnce) {
            held = checkOut(GeneratorPath);
            ASSERT_NE(held, nullptr);
            held->SetDataEvent();
        }
        pumpFor(100ms);
        EXPECT_TRUE(recorder.events.empty());
        if (held)
            controller_->CheckIn(held);
    }
}

TEST_F(FakeBusTest, CheckInFromInsideTheDataEventStopsDeliveryAtOnce) {
    HidDevice *held = checkOutGenerator();
    ASSERT_NE(held, nullptr);
    int events = 0;
    onData(*controller_, [&](HidDevice &, std::uint8_t, const std::uint8_t *, std::uint16_t) {
        ++events;
        controller_->CheckIn(held);
    });
    held->SetDataEvent();
    for (int n = 1; n <= 20; ++n)
        fake_hidapi::sendInput(GeneratorPath, numbered(n));

    ASSERT_TRUE(pumpUntil([&] { return events > 0; }));
    pumpFor(100ms);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(held, nullptr);
    EXPECT_TRUE(threadsEnded());
}

TEST_F(FakeBusTest, ReadQueueKeepsTheNewestReportsWhenNobodyReads) {
    HidDevice *held = checkOutGenerator();
    ASSERT_NE(held, nullptr);
    int events = 0;
    onData(*controller_, countingEvents(events));
    held->SetDataEvent();
    const int sent = 64 + 10;
    for (int n = 1; n <= sent; ++n) {
        fake_hidapi::sendInput(GeneratorPath, numbered(n));
        // One at a time, so the fake's per-handle queue never overflows.
        ASSERT_TRUE(pumpUntil([&] { return events == n; }));
    }
    std::vector<int> kept;
    std::uint8_t buffer[9];
    std::uint32_t read = 0;
    while (held->ReadFile(buffer, sizeof buffer, read))
        kept.push_back(buffer[1]);
    ASSERT_EQ(kept.size(), 64u);
    EXPECT_EQ(kept.front(), sent - 63);
    EXPECT_EQ(kept.back(), sent);
    controller_->CheckIn(held);
}

} // namespace
} // namespace backend_test
