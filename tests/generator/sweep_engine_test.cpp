// SPDX-License-Identifier: MIT
// The sweep engine: the same points as the Sweep page's tick, paced on its own thread to
// absolute deadlines.
#include "generator_fixture.h"

#include "device/wire_log.h"
#include "support/control_cases.h"

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace dds::test {
namespace {

namespace cc = control_cases;
using generator::SweepPacing;
using namespace std::chrono_literals;

double milliseconds(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

class SweepEngineTest : public GeneratorTest {};

// Every case of the shared table: the start point at once, then one point per tick, the
// bytes the Sweep page's tick gives.
TEST_F(SweepEngineTest, SendsThePagesPointsForEveryCase) {
    makeGenerator({.sweepPacing = SweepPacing::Caller});
    for (const cc::SweepCase &c : cc::sweepCases()) {
        SCOPED_TRACE(c.name);
        device->clearWireLog();
        const auto start = core->startSweep(c.inputs);
        ASSERT_TRUE(start && start->interval);
        EXPECT_EQ(*start->interval, c.interval);
        EXPECT_EQ(core->sweepInputs().time, c.textsAfter.time);
        ASSERT_TRUE(waitForCommands(1));
        // A newer point replaces one not yet written, so each tick waits for its point.
        for (std::size_t sent = 1; sent < c.millihertz.size(); ++sent) {
            core->sweepTick();
            ASSERT_TRUE(waitForCommands(sent + 1));
        }
        EXPECT_EQ(hexStringList(commands(*device)), hexStringList(cc::sweepReports(c)));
        EXPECT_EQ(core->sweepPointsSent(), static_cast<std::int64_t>(c.millihertz.size()));
        core->stopSweep();
    }
}

TEST_F(SweepEngineTest, AStartThatCannotBeReadChangesNothing) {
    makeGenerator({.sweepPacing = SweepPacing::Caller});
    control::SweepInputs inputs;
    inputs.time = "1000.5";
    const auto result = core->startSweep(inputs);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error, "'1000.5' is not a valid integer value");
    EXPECT_FALSE(core->sweepRunning());
    pumpFor(100ms);
    EXPECT_TRUE(commands(*device).empty());
}

// Real time: point k goes out at start + k intervals, however late a wake-up was; nothing
// after the stop.
TEST_F(SweepEngineTest, PacesToAbsoluteDeadlinesAndStopsAtOnce) {
    makeGenerator();
    control::SweepInputs inputs;
    inputs.time = "20";
    ASSERT_TRUE(core->startSweep(inputs).value().point);
    ASSERT_TRUE(waitForCommands(41));
    core->stopSweep();
    const std::size_t atStop = commands(*device).size();
    pumpFor(100ms);
    // One point may have been on its way as the stop came.
    EXPECT_LE(commands(*device).size(), atStop + 1);

    const std::vector<sim::WireEntry> entries = commandEntries(*device);
    const auto first = entries.front().at;
    const auto lateness = [&](std::size_t k) {
        return milliseconds(entries[k].at - first) - 20.0 * static_cast<double>(k);
    };
    // The rhythm's origin: the least late of the first points, as a write is never early.
    double origin = lateness(0);
    for (std::size_t j = 1; j <= 5; ++j)
        origin = std::min(origin, lateness(j));
    // Generous: a loaded machine, sanitizers, one slot skipped after a late wake-up.
    // Accumulated lateness would grow with k.
    for (const std::size_t k : {10U, 20U, 40U}) {
        EXPECT_GT(lateness(k) - origin, -10) << "point " << k;
        EXPECT_LT(lateness(k) - origin, 50) << "point " << k;
    }
}

// Real time: Start again while running keeps the rhythm when the interval is the same.
TEST_F(SweepEngineTest, StartedAgainKeepsItsRhythm) {
    makeGenerator();
    control::SweepInputs inputs;
    inputs.time = "300";
    ASSERT_TRUE(core->startSweep(inputs).value().point);
    pumpFor(150ms);
    ASSERT_TRUE(core->startSweep(inputs).value().point);
    ASSERT_TRUE(waitForCommands(3));
    core->stopSweep();
    const std::vector<sim::WireEntry> entries = commandEntries(*device);
    const double tick = milliseconds(entries[2].at - entries[0].at);
    EXPECT_GT(tick, 200); // margin for a late first write
    EXPECT_LT(tick, 430); // a restarted rhythm would tick 450 ms after the first start
    EXPECT_EQ(hexStringList({entries[1].report}), hexStringList({cc::output(1 * cc::MHz, 10'000)}));
}

// The sweep runs on while no generator is held and reaches one as soon as it is back.
TEST_F(SweepEngineTest, RunsOnWithoutAGeneratorAndReachesTheNextOne) {
    makeGenerator({.sweepPacing = SweepPacing::Caller});
    bus->unplugGenerator(device);
    ASSERT_TRUE(pumpUntil([&] { return !core->isConnected(); }));
    control::SweepInputs inputs;
    inputs.time = "60000";
    ASSERT_TRUE(core->startSweep(inputs).value().point);
    core->sweepTick();
    EXPECT_EQ(core->sweepFrequency(), 2.0);
    device->clearWireLog();
    bus->plugGenerator(device);
    ASSERT_TRUE(pumpUntil([&] { return core->isConnected(); }));
    core->sweepTick();
    ASSERT_TRUE(waitForCommands(1));
    EXPECT_EQ(hexStringList(commands(*device)), hexStringList({cc::output(3 * cc::MHz, 10'000)}));
}

// The wire log says which priority the pacing thread got, whatever it was.
TEST_F(SweepEngineTest, TheWireLogSaysWhichPriorityTheSweepGot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("wire.log").toStdString();
    auto opened = device::WireLog::open(path);
    ASSERT_TRUE(opened) << opened.error();
    std::shared_ptr<device::WireLog> log = std::move(*opened);
    makeGenerator({.wireLog = log});
    // The pacing thread is made, and asks for its priority, with the first sweep.
    EXPECT_TRUE(core->sweepPriority().isEmpty());
    ASSERT_TRUE(core->startSweep(control::SweepInputs{}));
    ASSERT_TRUE(pumpUntil([&] { return !core->sweepPriority().isEmpty(); }));
    core->stopSweep();
    const std::string priority = core->sweepPriority().toStdString();
    EXPECT_TRUE(priority.starts_with("SCHED_FIFO ") || priority.starts_with("normal ("))
        << priority;
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("# sweep thread priority: " + priority), std::string::npos)
        << text.str();
}

} // namespace
} // namespace dds::test

namespace dds::test {
namespace {

control::SweepPlan plan(control::SweepDefinition definition) {
    const control::SweepPlanResult result = control::planSweep(definition);
    EXPECT_TRUE(result.plan) << (result.refused ? result.refused->message : "");
    return result.plan.value_or(control::SweepPlan{});
}

// A worked-out sweep with a number of runs: its points run after run, a triangle's turn sent
// once, the last point the first one again; then it stops by itself.
TEST_F(SweepEngineTest, APlanWithRunsSendsItsPointsAndStops) {
    makeGenerator({.sweepPacing = SweepPacing::Caller});
    control::SweepDefinition triangle{control::PointsSweep{1e6L, 3e6L, 3}, 10,
                                      control::SweepShape::Triangle};
    triangle.runs = 2;
    int stopped = 0;
    QObject::connect(core.get(), &generator::Generator::sweepStopped, [&] { ++stopped; });
    QString kind;
    QObject::connect(core.get(), &generator::Generator::sweepPlanStarted,
                     [&](const QString &k) { kind = k; });

    ASSERT_TRUE(core->startSweep(plan(triangle)));
    EXPECT_EQ(kind, "linear frequency sweep, 3 points, triangle, 2 runs");
    EXPECT_EQ(core->sweepKind(), kind);
    ASSERT_TRUE(waitForCommands(1));
    for (std::size_t sent = 1; core->sweepRunning(); ++sent) {
        core->sweepTick();
        ASSERT_TRUE(waitForCommands(sent + 1));
    }
    EXPECT_EQ(stopped, 1);
    Reports expected;
    for (const int megahertz : {1, 2, 3, 2, 1, 2, 3, 2, 1})
        expected.push_back(cc::output(megahertz * cc::MHz, 10'000));
    EXPECT_EQ(hexStringList(commands(*device)), hexStringList(expected));
}

// Real time: each point's own dwell before the next.
TEST_F(SweepEngineTest, APlanKeepsEachPointsDwell) {
    makeGenerator();
    control::ListSweep list{{{1e6L, 0, 40}, {2e6L, 0, 120}, {3e6L, 0, 40}}};
    control::SweepDefinition definition{list, 10};
    definition.runs = 1;
    bool stopped = false;
    QObject::connect(core.get(), &generator::Generator::sweepStopped, [&] { stopped = true; });
    ASSERT_TRUE(core->startSweep(plan(definition)));
    ASSERT_TRUE(pumpUntil([&] { return stopped; }));
    ASSERT_TRUE(waitForCommands(3));
    const std::vector<sim::WireEntry> entries = commandEntries(*device);
    ASSERT_EQ(entries.size(), 3U);
    const double second = milliseconds(entries[1].at - entries[0].at);
    const double third = milliseconds(entries[2].at - entries[0].at);
    // Wide margins for a late write; one dwell for all (10, 40 or 120 ms) falls outside.
    EXPECT_GT(second, 20);
    EXPECT_LT(second, 100);
    EXPECT_GT(third, 130);
    EXPECT_LT(third, 230);
    EXPECT_FALSE(core->sweepRunning());
}

} // namespace
} // namespace dds::test
