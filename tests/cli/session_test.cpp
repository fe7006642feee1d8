// SPDX-License-Identifier: MIT
// dds-ctl's hold on its generator, in process on the simulated bus: which generator it takes
// and the line it says when it takes none, the one take it makes, what it sends and when it
// is written, losing the generator, and its sweep's ends.

#include "cli/exit_codes.h"
#include "cli/local_link.h"
#include "cli/serve_command.h"
#include "device/generator_lock.h"
#include "device/hid_controller.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_generator.h"
#include "support/control_cases.h"
#include "support/event_pump.h"
#include "support/link_script.h"
#include "support/sweep_points.h"
#include "support/wire_log.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// Empty when taken, else the line that says why not: takeNow's refusal as the user reads it.
QString whyNotTaken(dds::generator::Generator &generator) {
    const dds::Outcome<QString> taken = dds::cli::takeNow(generator);
    return taken ? QString() : taken.error();
}

using namespace std::chrono_literals;
using control_cases::hex;
using control_cases::report;
using control_cases::Reports;
using dds::generator::Generator;
using dds::test::pumpFor;
using dds::test::pumpUntil;

Reports received(const dds::sim::SimulatedGenerator &generator) {
    return dds::test::commands(generator);
}

dds::control::PageResult page(dds::control::Page kind, Reports reports) {
    dds::control::PageResult result;
    result.page = kind;
    result.reports = std::move(reports);
    return result;
}

class SessionTest : public ::testing::Test {
protected:
    void TearDown() override {
        generators.clear();
        EXPECT_EQ(dds::device::HidController::runningThreads(), 0);
    }

    std::shared_ptr<dds::sim::SimulatedGenerator> plug(const std::wstring &serial) {
        return bus->plugGenerator(std::make_shared<dds::sim::SimulatedGenerator>(serial));
    }

    // A generator core as dds-ctl sets one up, on the test's bus, not yet taken.
    Generator &ctl(const QString &serial = {},
                   std::unique_ptr<dds::device::HidBackend> backend = nullptr) {
        dds::generator::ProgramOptions options;
        options.serial = serial;
        generators.push_back(
            std::make_unique<Generator>(backend ? std::move(backend) : bus->makeBackend(),
                                        dds::cli::commandSettings(options, nullptr)));
        return *generators.back();
    }

    // The window's core, holding its generator under its own lock.
    Generator &window() {
        dds::generator::GeneratorSettings settings;
        settings.lockAs = QStringLiteral("dds-panel");
        generators.push_back(std::make_unique<Generator>(bus->makeBackend(), settings));
        generators.back()->takeNow();
        return *generators.back();
    }

    bool written(Generator &generator) {
        bool done = false;
        generator.whenWritten(nullptr, [&] { done = true; });
        return pumpUntil([&] { return done; });
    }

    std::shared_ptr<dds::sim::SimulatedBus> bus = dds::sim::SimulatedBus::create();
    std::vector<std::unique_ptr<Generator>> generators;
};

// The first generator, or the one --serial names; the line said when none is taken. Other
// HID devices, near misses of the USB id included, are never taken.
TEST_F(SessionTest, TheGeneratorTakenAndWhyNone) {
    bus->plugDevice(0x046D, 0xC52B, L"Mouse");
    bus->plugDevice(0x16C0, 0x05DC, L"Near miss");
    plug(L"GEN-A");
    plug(L"GEN-B");
    const struct {
        QString serial;
        QString taken;
        QString problem;
    } cases[] = {
        {{}, "GEN-A", {}},
        {"GEN-B", "GEN-B", {}},
        {"GEN-C", {}, "no generator with serial 'GEN-C' (attached: GEN-A, GEN-B)"},
        {"gen-a", {}, "no generator with serial 'gen-a' (attached: GEN-A, GEN-B)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serial.toStdString());
        Generator &generator = ctl(c.serial);
        EXPECT_EQ(whyNotTaken(generator), c.problem);
        EXPECT_EQ(generator.serialNumber(), c.taken);
        generators.clear(); // lets the lock go for the next case
    }
}

TEST_F(SessionTest, NoGeneratorAttached) {
    bus->plugDevice(0x16C0, 0x05DC, L"Near miss");
    EXPECT_EQ(whyNotTaken(ctl()), "no generator found (USB 16c0:05df)");
    EXPECT_EQ(whyNotTaken(ctl(QStringLiteral("GEN-A"))),
              "no generator with serial 'GEN-A' (attached: none)");
}

// One driver per generator: dds-ctl is told who holds it, and gets it once the window has
// let go and what the window sent is written.
TEST_F(SessionTest, TheSecondProgramIsToldWhoHoldsTheGenerator) {
    plug(L"GEN-A");
    Generator &panel = window();
    ASSERT_TRUE(panel.isConnected());

    EXPECT_EQ(whyNotTaken(ctl()),
              QStringLiteral("generator GEN-A is in use by dds-panel (pid %1)").arg(getpid()));
    generators.pop_back(); // dds-ctl exits; its core would try again every second

    panel.submit({report("00 12 00 00 03 00 00 00 00")});
    panel.release();
    Generator &later = ctl();
    EXPECT_TRUE(pumpUntil([&] { return whyNotTaken(later).isEmpty(); }));
}

// Two generators, the window holding the first: dds-ctl without --serial does not turn to
// the second (a script never drives a generator it did not name), and takes it when named;
// a second window takes the first free one, as the window always has.
TEST_F(SessionTest, DdsCtlTakesTheFirstOrNone) {
    plug(L"GEN-A");
    const auto second = plug(L"GEN-B");
    Generator &panel = window();
    ASSERT_EQ(panel.serialNumber(), "GEN-A");

    Generator &unnamed = ctl();
    EXPECT_EQ(whyNotTaken(unnamed),
              QStringLiteral("generator GEN-A is in use by dds-panel (pid %1)").arg(getpid()));
    EXPECT_FALSE(unnamed.submit({report("00 12 00 00 03 00 00 00 00")}));
    pumpFor(50ms);
    EXPECT_EQ(received(*second), Reports{});
    generators.pop_back(); // dds-ctl exits; its core would try again every second

    EXPECT_EQ(whyNotTaken(ctl(QStringLiteral("GEN-B"))), "");
    generators.pop_back();

    EXPECT_EQ(window().serialNumber(), "GEN-B");
}

TEST_F(SessionTest, CannotOpenSaysWhatTheBackendSays) {
    plug(L"GEN-A");
    const auto script = std::make_shared<dds::test::LinkScript>();
    const std::string why =
        "Cannot open the generator (sim:1): permission denied. Install the udev rule.";
    script->failOpens(why);
    EXPECT_EQ(whyNotTaken(ctl({}, dds::test::makeScriptedBackend(bus->makeBackend(), script))),
              QString::fromStdString(why));
    // Nothing was kept locked.
    EXPECT_EQ(whyNotTaken(ctl()), "");
}

// Taken once, before the event loop runs, with its status request on the wire at once: the
// controller's start-up device change does not check it in and out again, which would drop
// that request and send a second one.
TEST_F(SessionTest, TakenOnceWithTheStatusRequestOnItsWay) {
    const auto simulated = plug(L"GEN-A");
    Generator &generator = ctl();
    ASSERT_EQ(whyNotTaken(generator), "");
    std::vector<dds::protocol::StatusReport> answers;
    QObject::connect(&generator, &Generator::statusReceived,
                     [&](const dds::protocol::StatusReport &r) { answers.push_back(r); });
    ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); }, 400ms)); // before the poll's tick
    EXPECT_EQ(hex(answers[0]), hex(simulated->statusReport()));
    EXPECT_EQ(dds::test::countReports(*simulated, dds::protocol::CMD_STATUS), 1u);
    EXPECT_EQ(simulated->openCount(), 1);
    EXPECT_TRUE(generator.isConnected());
}

// What was applied is on the wire, in order, when whenWritten answers.
TEST_F(SessionTest, ReportsWrittenInOrderBeforeWhenWritten) {
    const auto simulated = plug(L"GEN-A");
    Generator &generator = ctl();
    ASSERT_EQ(whyNotTaken(generator), "");
    const Reports sent{report("00 21 00 E4 0B 54 02 10 27"), report("00 22 00 C8 17 A8 04 10 27"),
                       report("00 12 00 6B 00 00 00 00 00")};
    ASSERT_TRUE(generator.apply(page(dds::control::Page::Presets, sent)));
    bool done = false;
    Reports atThatTime;
    generator.whenWritten(nullptr, [&] {
        done = true;
        atThatTime = received(*simulated);
    });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(hex(atThatTime), hex(sent));
}

// dds-ctl's end of a Set, as every command that sends one finishes: a report lost on the way
// fails the command with a line naming the reports written and those not; a device that
// holds each report a while, below the bound, still takes the whole Set in order; a device
// that takes nothing fails it within the bound.
class SetEndTest : public SessionTest {
protected:
    struct End {
        int exitCode;
        std::string said;
        std::chrono::milliseconds took;
    };

    // Runs the command's event loop until it ends, as dds-ctl's main does.
    End finish(const std::function<void()> &send) {
        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        send();
        const int exitCode = QCoreApplication::exec();
        return {exitCode, testing::internal::GetCapturedStderr(),
                std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start)};
    }

    const Reports set = control_cases::manualCases().at(0).reports; // mode, clock, output
};

TEST_F(SetEndTest, ALostReportIsNamedAndFailsTheCommand) {
    const auto simulated = plug(L"GEN-A");
    Generator &generator = ctl();
    ASSERT_EQ(whyNotTaken(generator), "");
    dds::cli::exitWhenLost(generator);
    simulated->failNextWriteOf(set[1]);
    const End end = finish([&] {
        generator.apply(page(dds::control::Page::Manual, set));
        dds::cli::exitOnceWritten(generator);
    });
    EXPECT_EQ(end.exitCode, dds::cli::ExitNoGenerator);
    EXPECT_EQ(end.said, "dds-ctl: the generator failed to take 1 of 3 reports; written: control "
                        "mode, output frequency and power; not written: clock source\n");
    EXPECT_EQ(hex(received(*simulated)), hex(Reports{set[0], set[2]}));
}

// Each write takes 2 s: the status request's answer comes later than StatusTimeout after it
// was sent, and the Set as a whole takes longer than AnswerTimeout; neither is given up, as
// the device takes a report within each bound.
TEST_F(SetEndTest, ASlowDeviceTakesTheWholeSetInOrder) {
    const auto simulated = plug(L"GEN-A");
    simulated->setWriteDelay(2s);
    Generator &generator = ctl();
    ASSERT_EQ(whyNotTaken(generator), "");
    dds::cli::exitWhenLost(generator);
    const End end = finish([&] {
        dds::cli::whenFirstStatus(generator, {}, [&](const dds::protocol::StatusReport &) {
            generator.apply(page(dds::control::Page::Manual, set));
            dds::cli::exitOnceWritten(generator);
        });
    });
    EXPECT_EQ(end.said, "");
    EXPECT_EQ(end.exitCode, dds::cli::ExitOk);
    EXPECT_GT(end.took, dds::cli::AnswerTimeout);
    EXPECT_EQ(hex(received(*simulated)), hex(set));
    bus->unplugGenerator(simulated); // ends the status request under way
}

// Whatever the command waits for, the status request or its Set, it gives up within the bound.
TEST_F(SetEndTest, ADeviceThatTakesNothingFailsTheCommandWithinTheBound) {
    const struct {
        const char *name;
        bool statusFirst;
        std::string said;
    } cases[] = {
        {"the status request", true,
         "dds-ctl: the generator does not answer: the status request not written after 7 s\n"},
        {"a Set", false,
         "dds-ctl: the generator does not answer: 3 of 3 reports not written after 7 s; "
         "written: none; not written: control mode, clock source, output frequency and "
         "power\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto simulated = plug(L"GEN-A");
        if (c.statusFirst)
            simulated->setWriteDelay(10min);
        Generator &generator = ctl();
        ASSERT_EQ(whyNotTaken(generator), "");
        if (!c.statusFirst) {
            ASSERT_TRUE(written(generator)); // the status request
            simulated->setWriteDelay(10min);
        }
        dds::cli::exitWhenLost(generator);
        const End end = finish([&] {
            if (c.statusFirst) {
                dds::cli::whenFirstStatus(generator, {}, [](const dds::protocol::StatusReport &) {
                    QCoreApplication::exit(dds::cli::ExitOk);
                });
                return;
            }
            generator.apply(page(dds::control::Page::Manual, set));
            dds::cli::exitOnceWritten(generator);
        });
        EXPECT_EQ(end.exitCode, dds::cli::ExitNoGenerator);
        EXPECT_EQ(end.said, c.said);
        EXPECT_GE(end.took, dds::cli::AnswerTimeout);
        EXPECT_LT(end.took, dds::cli::AnswerTimeout + 2s);
        bus->unplugGenerator(simulated); // ends the write under way
        generators.clear();
    }
}

TEST_F(SessionTest, LostWhenUnplugged) {
    const auto simulated = plug(L"GEN-A");
    Generator &generator = ctl();
    ASSERT_EQ(whyNotTaken(generator), "");
    std::vector<bool> changes;
    QObject::connect(&generator, &Generator::connectionChanged,
                     [&](bool connected) { changes.push_back(connected); });
    bus->unplugGenerator(simulated);
    ASSERT_TRUE(pumpUntil([&] { return !changes.empty(); }));
    EXPECT_EQ(changes, std::vector<bool>{false});
    EXPECT_FALSE(
        generator.apply(page(dds::control::Page::Pll, {report("00 12 00 00 03 00 00 00 00")})));
    // The lock went with it.
    dds::device::GeneratorLock lock;
    EXPECT_EQ(lock.acquire(L"GEN-A", "", "test").outcome,
              dds::device::GeneratorLock::Outcome::Acquired);
}

// `serve` says once that the generator is gone and once that it is back; a device change
// that takes it again while held, or finds it still gone, says nothing.
TEST_F(SessionTest, ServeSaysWhenTheGeneratorIsLostAndFound) {
    const auto simulated = plug(L"GEN-A");
    Generator &generator = ctl();
    ASSERT_EQ(whyNotTaken(generator), "");
    dds::cli::sayWhenLostAndFound(generator);
    int changes = 0;
    QObject::connect(&generator, &Generator::connectionChanged, [&] { ++changes; });
    const auto changeAfter = [&](const std::function<void()> &plugging) {
        const int before = changes;
        testing::internal::CaptureStderr();
        plugging();
        EXPECT_TRUE(pumpUntil([&] { return changes > before; }));
        return testing::internal::GetCapturedStderr();
    };

    EXPECT_EQ(changeAfter([&] { bus->plugDevice(0x046D, 0xC52B, L"Mouse"); }), "");
    EXPECT_EQ(changeAfter([&] { bus->unplugGenerator(simulated); }),
              "dds-ctl: the generator was removed; waiting for it to come back\n");
    EXPECT_EQ(changeAfter([&] { bus->plugDevice(0x046D, 0xC52C, L"Keyboard"); }), "");
    EXPECT_EQ(changeAfter([&] { bus->plugGenerator(simulated); }),
              "dds-ctl: generator GEN-A is back\n");
    EXPECT_TRUE(generator.isConnected());
}

// --count: the case table's half steps and nothing after the last, though this thread
// hears of no point until long after the sweep has ended. A point still waiting when the
// next comes is replaced, as in the window.
TEST_F(SessionTest, SweepEndsAtTheCount) {
    const auto simulated = plug(L"GEN-A");
    Generator &generator = ctl();
    ASSERT_EQ(whyNotTaken(generator), "");
    const control_cases::SweepCase &halfSteps = control_cases::sweepCases()[1];
    ASSERT_EQ(std::string(halfSteps.name), "half steps");
    const auto count = static_cast<std::int64_t>(halfSteps.millihertz.size());

    generator.setSweepPointLimit(count);
    std::vector<qint64> heard;
    bool stopped = false;
    QObject::connect(&generator, &dds::generator::Generator::sweepPointSent, &generator,
                     [&](double, qint64 sent) { heard.push_back(sent); });
    QObject::connect(&generator, &dds::generator::Generator::sweepStopped, &generator, [&] {
        EXPECT_TRUE(!heard.empty() && heard.back() == count) << "stopped before the last point";
        stopped = true;
    });
    dds::control::SweepInputs inputs = halfSteps.inputs;
    inputs.time = "10";
    const auto started = generator.startSweep(inputs);
    ASSERT_TRUE(started && started->interval && started->point);
    std::this_thread::sleep_for(10ms * count + 200ms); // no event loop meanwhile
    EXPECT_EQ(generator.sweepPointsSent(), count);
    EXPECT_FALSE(generator.sweepRunning());

    ASSERT_TRUE(pumpUntil([&] { return stopped; }));
    ASSERT_TRUE(written(generator));
    EXPECT_EQ(heard.size(), static_cast<std::size_t>(count));
    const Reports arrived = received(*simulated);
    EXPECT_TRUE(dds::test::keepsOrderAndEnds(arrived, control_cases::sweepReports(halfSteps)))
        << testing::PrintToString(hex(arrived));
}

// Ctrl-C and --for are the page's Stop: with a slow device, the point waiting to be written
// is dropped, and only the one being written when Stop came still arrives.
TEST_F(SessionTest, NoSweepPointAfterStop) {
    const auto simulated = plug(L"GEN-A");
    simulated->setWriteDelay(40ms);
    Generator &generator = ctl();
    ASSERT_EQ(whyNotTaken(generator), "");
    const auto started =
        generator.startSweep(dds::control::SweepInputs{"10", "0", "1", "1", "150"});
    ASSERT_TRUE(started && started->interval && started->point);
    pumpFor(150ms);
    generator.stopSweep();
    const std::int64_t sent = generator.sweepPointsSent();
    const std::size_t arrivedAtStop = received(*simulated).size();
    ASSERT_TRUE(written(generator));
    pumpFor(100ms);
    const std::size_t arrived = received(*simulated).size();
    EXPECT_LE(arrived, arrivedAtStop + 1);
    EXPECT_LT(static_cast<std::int64_t>(arrived), sent);
    EXPECT_EQ(generator.sweepPointsSent(), sent);
}

} // namespace
