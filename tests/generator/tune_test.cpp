// SPDX-License-Identifier: MIT
// A field tuned by the digit: each step one output setting, coalesced in the writer's one
// slot so a fast wheel never builds a queue, and nothing sent where it would not hold.
#include "generator_fixture.h"

#include "control/manual_page.h"
#include "protocol/report_codec.h"

#include <cstdint>

namespace dds::test {
namespace {

using generator::Generator;
using generator::SweepPacing;
using namespace std::chrono_literals;

protocol::OutputReport output(std::uint64_t millihertz) {
    return protocol::encodeCommand(protocol::CMD_OUTPUT, static_cast<std::int64_t>(millihertz),
                                   10'000);
}

TEST_F(GeneratorTest, ATuningStepIsOneOutputSetting) {
    makeGenerator();
    EXPECT_EQ(core->tune(output(12'500'000'000)), Generator::TuneOutcome::Sent);
    ASSERT_TRUE(waitForCommands(1));
    EXPECT_EQ(commands(*device), (Reports{output(12'500'000'000)}));
    EXPECT_EQ(device->state().frequencyMillihertz, 12'500'000'000U);
}

// While the device is busy, each newer step replaces the one waiting: of a burst only the
// step being written and the last one reach it, in that order, and the window never waits.
TEST_F(GeneratorTest, AFastWheelNeverBuildsAQueue) {
    makeGenerator();
    device->setWriteDelay(20ms);
    constexpr int Steps = 100;
    const auto start = std::chrono::steady_clock::now();
    for (int step = 1; step <= Steps; ++step)
        ASSERT_EQ(core->tune(output(1'000'000'000ULL * step)), Generator::TuneOutcome::Sent);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20ms);
    ASSERT_TRUE(pumpUntil([&] { return device->state().frequencyMillihertz == 100'000'000'000U; }));
    pumpFor(60ms);
    const Reports sent = commands(*device);
    EXPECT_LE(sent.size(), 2U);
    EXPECT_EQ(sent.back(), output(100'000'000'000));
}

TEST_F(GeneratorTest, UnderFrontPanelControlATuningStepSendsNothing) {
    makeGenerator();
    ASSERT_TRUE(core->apply(control::manualSet(
        {"10", control::UnitItemMHz, "0", control::InternalClock, control::FrontPanelControl})));
    ASSERT_TRUE(waitForCommands(3));
    core->pollStatus();
    ASSERT_TRUE(
        pumpUntil([&] { return core->lastStatus() && core->lastStatus()->frontPanelControl; }));
    device->clearWireLog();
    EXPECT_EQ(core->tune(output(20'000'000'000)), Generator::TuneOutcome::FrontPanel);
    pumpFor(50ms);
    EXPECT_TRUE(commands(*device).empty());
}

// The sweep owns the output while it runs: a step would be undone by its next point.
TEST_F(GeneratorTest, WhileASweepRunsATuningStepSendsNothing) {
    makeGenerator({.sweepPacing = SweepPacing::Caller});
    ASSERT_TRUE(core->startSweep(control::SweepInputs{}));
    ASSERT_TRUE(waitForCommands(1));
    device->clearWireLog();
    EXPECT_EQ(core->tune(output(20'000'000'000)), Generator::TuneOutcome::SweepRunning);
    pumpFor(50ms);
    EXPECT_TRUE(commands(*device).empty());

    core->stopSweep();
    EXPECT_EQ(core->tune(output(20'000'000'000)), Generator::TuneOutcome::Sent);
    ASSERT_TRUE(waitForCommands(1));
}

TEST_F(GeneratorTest, WithoutAGeneratorATuningStepSendsNothing) {
    makeGenerator({.serial = "NONE"});
    EXPECT_EQ(core->tune(output(20'000'000'000)), Generator::TuneOutcome::NoGenerator);
    pumpFor(50ms);
    EXPECT_TRUE(commands(*device).empty());
}

} // namespace
} // namespace dds::test
