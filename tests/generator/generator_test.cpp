// SPDX-License-Identifier: MIT
// The core every front end stands on: taking the generator, the page's rule about the sweep
// and the poll, and the first status report that a command may wait for.
#include "generator_fixture.h"

#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "control/sweep_plan.h"
#include "device/generator_lock.h"
#include "device/wire_log.h"
#include "protocol/report_codec.h"
#include "support/control_cases.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <utility>

namespace dds::test {
namespace {

using generator::GeneratorSettings;
using generator::SweepPacing;
using generator::TakeOutcome;
using namespace std::chrono_literals;

// No events are pumped before the checks: makeGenerator calls takeNow, which must have connected
// by the time it returns.
TEST_F(GeneratorTest, TakesTheGeneratorAndNamesIt) {
    makeGenerator();
    ASSERT_TRUE(core->isConnected());
    EXPECT_EQ(core->lastTake().kind, TakeOutcome::Kind::Taken);
    EXPECT_EQ(core->name(), "SIM-0001");
    EXPECT_EQ(core->serialNumber(), "SIM-0001");
    // Only the end is compared, which holds the version and the serial number; what stands before
    // it is left open.
    EXPECT_TRUE(core->description().endsWith("(Ver=0.1.0.0, SN=SIM-0001)"))
        << core->description().toStdString();
}

TEST_F(GeneratorTest, TakesOnlyTheGeneratorWithTheSerialAskedFor) {
    bus->plugGenerator(std::make_shared<sim::SimulatedGenerator>(L"GEN-B"));
    // SIM-0001 was plugged in first by the fixture, so taking the first generator found would fail
    // here.
    makeGenerator({.serial = "GEN-B"});
    EXPECT_EQ(core->serialNumber(), "GEN-B");

    // Replaces the core made above. The assignment destroys the old one before takeNow runs, so
    // the new core looks at the bus with no other core at work.
    makeGenerator({.serial = "GEN-C"});
    EXPECT_FALSE(core->isConnected());
    EXPECT_EQ(core->lastTake().kind, TakeOutcome::Kind::NoGenerator);
    // When the serial is not found, the outcome lists the generators that are attached, here in
    // the order they were plugged in.
    EXPECT_EQ(core->lastTake().others, (QStringList{"SIM-0001", "GEN-B"}));
}

TEST_F(GeneratorTest, AGeneratorAnotherProgramHoldsIsBusyUntilLetGo) {
    device::GeneratorLock other;
    ASSERT_EQ(other.acquire(L"SIM-0001", "sim:1", "dds-ctl").outcome,
              device::GeneratorLock::Outcome::Acquired);
    makeGenerator({.lockAs = "dds-panel"});
    EXPECT_FALSE(core->isConnected());
    EXPECT_EQ(core->lastTake().kind, TakeOutcome::Kind::Busy);
    EXPECT_TRUE(core->lastTake().holder.startsWith("dds-ctl (pid "));
    EXPECT_EQ(device->openCount(), 0);

    // It looks again every second: nothing else tells when the other program lets go.
    other.release();
    EXPECT_TRUE(pumpUntil([&] { return core->isConnected(); }, 3s));
}

TEST_F(GeneratorTest, AnUnpluggedGeneratorIsGivenUpAndTakenAgainOnItsReturn) {
    makeGenerator();
    // Filled from after the take onwards, so the loss of the generator is its first entry.
    std::vector<bool> changes;
    QObject::connect(core.get(), &generator::Generator::connectionChanged,
                     [&](bool connected) { changes.push_back(connected); });
    bus->unplugGenerator(device);
    // The core learns of the unplugging through the event loop, so the state is checked after the
    // signal has come.
    ASSERT_TRUE(pumpUntil([&] { return !changes.empty(); }));
    EXPECT_FALSE(core->isConnected());
    bus->plugGenerator(device);
    ASSERT_TRUE(pumpUntil([&] { return core->isConnected(); }));
    // First and last are compared instead of the whole list, which leaves room for further changes
    // in between.
    EXPECT_EQ(changes.front(), false);
    EXPECT_EQ(changes.back(), true);
}

// A Manual, Presets or Power correction Set restarts the poll and stops the sweep; a PLL
// Set does neither. Either way its reports go out in order.
TEST_F(GeneratorTest, EachPageKeepsItsRuleAboutTheSweepAndThePoll) {
    struct Case {
        const char *name;
        control::PageResult result;
        bool stops;
    };
    const std::vector<Case> cases = {
        {"manual", control::manualSet({}), true},
        {"presets", control::presetsSet({}), true},
        {"PLL", control::pllSet({}), false},
    };
    makeGenerator({.sweepPacing = SweepPacing::Caller});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device->clearWireLog();
        const auto started = core->startSweep(control::SweepInputs{"60000", "10", "1", "1", "150"});
        ASSERT_TRUE(started && started->point);
        ASSERT_TRUE(waitForCommands(1));
        pumpFor(300ms);
        device->clearWireLog();
        int stopped = 0;
        const auto connection =
            QObject::connect(core.get(), &generator::Generator::sweepStopped, [&] { ++stopped; });

        EXPECT_TRUE(core->apply(c.result));

        QObject::disconnect(connection);
        EXPECT_EQ(core->sweepRunning(), !c.stops);
        EXPECT_EQ(stopped, c.stops ? 1 : 0);
        if (c.stops)
            EXPECT_GE(core->statusPollRemaining(), 400ms);
        else
            EXPECT_LE(core->statusPollRemaining(), 250ms);
        ASSERT_TRUE(waitForCommands(c.result.reports.size()));
        EXPECT_EQ(hexStringList(commands(*device)), hexStringList(c.result.reports));
        core->stopSweep();
    }
}

// A report of a Set whose write fails is not tried again: whenWritten tells which reports of
// the Set were written and which not, once, and the wire log notes the one lost.
TEST_F(GeneratorTest, TellsWhichReportsOfASetWereNotWritten) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString logPath = folder.filePath("wire.log");
    GeneratorSettings settings;
    auto opened = device::WireLog::open(logPath.toStdString());
    ASSERT_TRUE(opened) << opened.error();
    settings.wireLog = std::move(*opened);
    core = std::make_unique<generator::Generator>(
        std::make_unique<device::WireLogBackend>(bus->makeBackend(), settings.wireLog), settings);
    core->takeNow();
    const Reports set = control_cases::manualCases().at(0).reports; // mode, clock, output
    ASSERT_EQ(set.size(), 3u);
    device->failNextWriteOf(set[1]);
    std::vector<std::pair<std::string, bool>> settled;
    QObject::connect(core.get(), &generator::Generator::reportSettled,
                     [&](const protocol::OutputReport &report, bool written) {
                         settled.emplace_back(control_cases::hex(report), written);
                     });

    ASSERT_TRUE(core->submit(set));
    std::optional<generator::WriteTally> told;
    const auto tally =
        core->whenWritten(nullptr, [&](const generator::WriteTally &outcome) { told = outcome; });
    EXPECT_EQ(tally->reports(generator::WriteTally::State::Waiting), set);
    ASSERT_TRUE(pumpUntil([&] { return told.has_value(); }));

    using State = generator::WriteTally::State;
    EXPECT_FALSE(told->allWritten());
    EXPECT_EQ(told->reports(State::Written), (Reports{set[0], set[2]}));
    EXPECT_EQ(told->reports(State::NotWritten), (Reports{set[1]}));
    EXPECT_EQ(settled,
              (std::vector<std::pair<std::string, bool>>{{control_cases::hex(set[0]), true},
                                                         {control_cases::hex(set[1]), false},
                                                         {control_cases::hex(set[2]), true}}));
    EXPECT_EQ(hexStringList(commands(*device)), hexStringList({set[0], set[2]}));

    // Told once: the next wait covers only what was sent after.
    ASSERT_TRUE(core->submit({set[1]}));
    told.reset();
    core->whenWritten(nullptr, [&](const generator::WriteTally &outcome) { told = outcome; });
    ASSERT_TRUE(pumpUntil([&] { return told.has_value(); }));
    EXPECT_TRUE(told->allWritten());
    EXPECT_EQ(told->size(), 1u);

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n');
    QStringList notes;
    for (const QString &line : lines) {
        if (line.contains(" # not written: ") || line.contains(" # write failed"))
            notes << line.section(' ', 1);
    }
    EXPECT_EQ(notes, (QStringList{"# write failed on sim:1", "# not written: clock source"}));
}

TEST_F(GeneratorTest, NothingIsAppliedWithoutAGenerator) {
    makeGenerator({.serial = "NONE"});
    EXPECT_FALSE(core->apply(control::manualSet({})));
    // Gives a command that was queued in spite of the refusal time to reach the generator and be
    // seen.
    pumpFor(100ms);
    EXPECT_TRUE(commands(*device).empty());
}

// A command that needs the generator's report waits for the first one after the take, which
// the poll's own tick brings: no extra status request is sent for it.
TEST_F(GeneratorTest, TheFirstStatusReportSettlesThoseWaitingForIt) {
    makeGenerator();
    EXPECT_TRUE(core->statusPending());
    QElapsedTimer clock;
    clock.start();
    bool settled = false;
    core->whenStatusSettled(nullptr, [&] { settled = true; });
    ASSERT_TRUE(pumpUntil([&] { return settled; }, 2s));
    EXPECT_TRUE(core->lastStatus().has_value());
    // Under the one second after which a wait is given up, so it was the report that ended this
    // one and not the time limit.
    EXPECT_LT(clock.elapsed(), 900);
    EXPECT_EQ(countReports(*device, protocol::CMD_STATUS), 1U);
    EXPECT_FALSE(core->statusPending());

    // Once a report is here, at once.
    settled = false;
    core->whenStatusSettled(nullptr, [&] { settled = true; });
    EXPECT_TRUE(pumpUntil([&] { return settled; }, 100ms));
}

TEST_F(GeneratorTest, ASilentGeneratorSettlesTheWaitAfterOneSecond) {
    // Set before the take, so that even the first status request goes unanswered.
    device->setWithholdAnswers(true);
    makeGenerator({.pollWhenTaken = true});
    QElapsedTimer clock;
    clock.start();
    bool settled = false;
    core->whenStatusSettled(nullptr, [&] { settled = true; });
    ASSERT_TRUE(pumpUntil([&] { return settled; }, 3s));
    // Slightly below one second, to allow for the timer's tolerance and for the clock starting
    // after the take.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_FALSE(core->lastStatus().has_value());
    // Settled does not mean answered: the wait is over although lastStatus is still empty, so a
    // callback has to check for a report itself.
    EXPECT_FALSE(core->statusPending());
}

// Whether Start is allowed is the last Manual Set's control mode, whoever sent it: a page
// that does not decide it leaves it, and every kind of start is refused meanwhile, with
// nothing sent.
TEST_F(GeneratorTest, FrontPanelControlForbidsTheSweepUntilSoftwareControlAgain) {
    makeGenerator({.sweepPacing = SweepPacing::Caller});
    std::vector<bool> told;
    QObject::connect(core.get(), &generator::Generator::sweepStartAllowedChanged,
                     [&](bool allowed) { told.push_back(allowed); });
    const control::SweepInputs page{"60000", "10", "1", "1", "150"};
    const auto planned = control::planSweep({control::ListSweep{{{1e6L, 0, {}}}}, 60'000});
    ASSERT_TRUE(planned.plan);
    const auto manual = [](int controlItem) {
        return control::manualSet(
            {"1", control::UnitItemMHz, "0", control::InternalClock, controlItem});
    };
    struct Step {
        const char *name;
        control::PageResult result;
        bool allowed;
    };
    const std::vector<Step> steps = {
        {"front panel", manual(control::FrontPanelControl), false},
        {"front panel again", manual(control::FrontPanelControl), false},
        {"PLL", control::pllSet({}), false},
        {"presets", control::presetsSet({}), false},
        {"software", manual(control::SoftwareControl), true},
        {"PLL after software", control::pllSet({}), true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(core->apply(step.result));
        ASSERT_TRUE(waitForCommands(step.result.reports.size()));
        device->clearWireLog();
        EXPECT_EQ(core->sweepStartAllowed(), step.allowed);
        // A started sweep's first point goes out at once.
        const auto sentAtStart = [&] {
            if (!step.allowed) {
                pumpFor(50ms);
                return commands(*device).empty();
            }
            const bool sent = waitForCommands(1);
            core->stopSweep();
            device->clearWireLog();
            return sent;
        };
        EXPECT_EQ(core->startSweep(page).has_value(), step.allowed);
        EXPECT_EQ(core->sweepRunning(), step.allowed);
        EXPECT_TRUE(sentAtStart());
        EXPECT_EQ(core->startSweep(*planned.plan), step.allowed);
        EXPECT_EQ(core->sweepRunning(), step.allowed);
        EXPECT_TRUE(sentAtStart());
    }
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

} // namespace
} // namespace dds::test
