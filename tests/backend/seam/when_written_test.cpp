// SPDX-License-Identifier: MIT
// whenWritten: told on the main thread, from the event loop, once everything submitted so far
// has been written or dropped, through check-ins and failures.

#include "seam_fixture.h"

#include <QObject>

#include <optional>

namespace seam_test {
namespace {

constexpr int Burst = 5;

void submitBurst(HidDevice &device, int firstTag = 1) {
    for (int tag = firstTag; tag < firstTag + Burst; ++tag)
        device.submit(command(tag), WriteClass::Command);
}

TEST_F(SeamTest, ToldOnceEverythingSubmittedIsWrittenInOrder) {
    HidDevice *held = checkOut();
    ASSERT_NE(held, nullptr);
    generator->setWriteDelay(10ms);
    submitBurst(*held);

    std::vector<std::pair<int, std::size_t>> told; // which request, reports received by then
    held->whenWritten(nullptr, [&] { told.emplace_back(1, received().size()); });
    held->submit(command(9), WriteClass::Command);
    held->whenWritten(nullptr, [&] { told.emplace_back(2, received().size()); });
    EXPECT_TRUE(told.empty());

    ASSERT_TRUE(pumpUntil([&] { return told.size() == 2; }));
    // The first is told once the burst is written; the writer may be on the next report by
    // the time the event loop runs the callback.
    ASSERT_EQ(told[0].first, 1);
    EXPECT_GE(told[0].second, std::size_t{Burst});
    EXPECT_EQ(told[1], (std::pair<int, std::size_t>{2, Burst + 1}));
    controller->CheckIn(held);
}

TEST_F(SeamTest, ToldAtOnceButNeverFromInsideTheCallWhenNothingIsPending) {
    HidDevice *held = checkOut();
    ASSERT_NE(held, nullptr);
    int told = 0;
    held->whenWritten(nullptr, [&] { ++told; });
    EXPECT_EQ(told, 0);
    ASSERT_TRUE(pumpUntil([&] { return told == 1; }));

    // Not checked out, with nothing left to drain.
    HidDevice *device = held;
    controller->CheckIn(held);
    ASSERT_TRUE(pumpUntil([] { return HidController::runningThreads() == 0; }));
    device->whenWritten(nullptr, [&] { ++told; });
    EXPECT_EQ(told, 1);
    ASSERT_TRUE(pumpUntil([&] { return told == 2; }));
}

TEST_F(SeamTest, ToldWhenReportsAreDroppedAsWellAsWritten) {
    const struct {
        const char *name;
        std::function<void()> spoil;
    } cases[] = {
        {"writes fail", [this] { generator->setWritesFail(true); }},
        {"unplugged", [this] { bus->unplugGenerator(generator); }},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        bus = dds::sim::SimulatedBus::create();
        generator = bus->plugGenerator();
        controller = std::make_unique<HidController>(bus->makeBackend());
        HidDevice *held = checkOut();
        ASSERT_NE(held, nullptr);
        generator->setWriteDelay(10ms);
        submitBurst(*held);
        test.spoil();
        bool told = false;
        held->whenWritten(nullptr, [&] { told = true; });
        ASSERT_TRUE(pumpUntil([&] { return told; }));
        EXPECT_LT(received().size(), static_cast<std::size_t>(Burst));
        controller->CheckIn(held);
    }
}

// Each request is told the commands that were not written since the request before, in
// order; a failed write is never tried again, and status polls are never named.
TEST_F(SeamTest, ToldWhichCommandsWereNotWritten) {
    HidDevice *held = checkOut();
    ASSERT_NE(held, nullptr);
    generator->failNextWriteOf(command(2));
    generator->failNextWriteOf(command(4));
    generator->failNextWriteOf(OutputReport{});
    std::vector<std::vector<OutputReport>> told;
    const HidDevice::WrittenDone tell = [&](const std::vector<OutputReport> &unwritten) {
        told.push_back(unwritten);
    };
    submitBurst(*held);
    held->submit(OutputReport{}, WriteClass::StatusPoll);
    held->whenWritten(nullptr, tell);
    held->submit(command(6), WriteClass::Command);
    held->whenWritten(nullptr, tell);

    ASSERT_TRUE(pumpUntil([&] { return told.size() == 2; }));
    EXPECT_EQ(told, (std::vector<std::vector<OutputReport>>{{command(2), command(4)}, {}}));
    EXPECT_EQ(received(),
              (std::vector<OutputReport>{command(1), command(3), command(5), command(6)}));
    controller->CheckIn(held);
}

// Commands dropped unsent because the device went away during the check-in's drain are named
// as well, however late the request comes: together with those written they make up every
// command submitted.
TEST_F(SeamTest, ToldWhatTheDrainDropped) {
    enum class Asked { AtOnce, AfterTheDrainEnded, ThroughTheNextCheckOut };
    const struct {
        const char *name;
        Asked asked;
    } cases[] = {
        {"asked at once", Asked::AtOnce},
        {"asked after the drain ended", Asked::AfterTheDrainEnded},
        {"asked through the next check-out", Asked::ThroughTheNextCheckOut},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        generator->clearWireLog();
        HidDevice *held = checkOut();
        ASSERT_NE(held, nullptr);
        generator->setWriteDelay(20ms);
        submitBurst(*held);
        HidDevice *device = held;
        // Failing writes rather than an unplug keep the device listed for the later requests.
        generator->setWritesFail(true);
        controller->CheckIn(held);
        if (test.asked != Asked::AtOnce) {
            ASSERT_TRUE(pumpUntil([] { return HidController::runningThreads() == 0; }));
            pumpFor(20ms); // the drain's end reaches the main thread
            generator->setWritesFail(false);
        }
        if (test.asked == Asked::ThroughTheNextCheckOut) {
            held = checkOut();
            ASSERT_EQ(held, device);
        }
        std::optional<std::vector<OutputReport>> unwritten;
        device->whenWritten(nullptr, [&](const std::vector<OutputReport> &u) { unwritten = u; });
        ASSERT_TRUE(pumpUntil([&] { return unwritten.has_value(); }));

        std::vector<OutputReport> all = received();
        all.insert(all.end(), unwritten->begin(), unwritten->end());
        std::vector<OutputReport> submitted;
        for (int tag = 1; tag <= Burst; ++tag)
            submitted.push_back(command(tag));
        EXPECT_FALSE(unwritten->empty());
        EXPECT_EQ(all, submitted);
        if (held)
            controller->CheckIn(held);
        generator->setWritesFail(false);
        ASSERT_TRUE(pumpUntil([] { return HidController::runningThreads() == 0; }));
    }
}

// Asked after the check-in, or through the next check-out, it still waits for the drain.
TEST_F(SeamTest, CoversTheDrainOfTheLastCheckOut) {
    for (const bool checkOutAgain : {false, true}) {
        SCOPED_TRACE(checkOutAgain ? "checked out again" : "left checked in");
        generator->clearWireLog();
        HidDevice *held = checkOut();
        ASSERT_NE(held, nullptr);
        generator->setWriteDelay(15ms);
        submitBurst(*held);
        HidDevice *device = held;
        controller->CheckIn(held);
        if (checkOutAgain) {
            held = checkOut();
            ASSERT_EQ(held, device);
        }
        std::optional<std::size_t> receivedWhenTold;
        device->whenWritten(nullptr, [&] { receivedWhenTold = received().size(); });
        ASSERT_TRUE(pumpUntil([&] { return receivedWhenTold.has_value(); }));
        EXPECT_EQ(*receivedWhenTold, static_cast<std::size_t>(Burst));
        if (held)
            controller->CheckIn(held);
        generator->setWriteDelay(0ms);
        ASSERT_TRUE(pumpUntil([] { return HidController::runningThreads() == 0; }));
    }
}

TEST_F(SeamTest, NotToldOnceTheContextIsGoneOrTheControllerIs) {
    HidDevice *held = checkOut();
    ASSERT_NE(held, nullptr);
    generator->setWriteDelay(10ms);
    submitBurst(*held);
    int told = 0;
    auto context = std::make_unique<QObject>();
    held->whenWritten(context.get(), [&] { ++told; });
    QObject survivor;
    held->whenWritten(&survivor, [&] { told += 10; });
    context.reset();
    ASSERT_TRUE(pumpUntil([&] { return told != 0; }));
    EXPECT_EQ(told, 10);

    submitBurst(*held);
    held->whenWritten(nullptr, [&] { ++told; });
    controller.reset(); // waits for the drain; the request dies with the controller
    pumpFor(50ms);
    EXPECT_EQ(told, 10);
    EXPECT_EQ(received().size(), static_cast<std::size_t>(2 * Burst));
}

} // namespace
} // namespace seam_test
