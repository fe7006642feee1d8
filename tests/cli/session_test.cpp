// SPDX-License-Identifier: MIT
#include "cli/generator_session.h"
#include "cli/sweep_runner.h"
#include "device/hid_controller.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_generator.h"
#include "support/control_cases.h"
#include "support/event_pump.h"
#include "support/wire_log.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using control_cases::hex;
using control_cases::report;
using control_cases::Reports;
using dds::cli::GeneratorSession;
using dds::test::pumpFor;
using dds::test::pumpUntil;
using OpenResult = GeneratorSession::OpenResult;

Reports received(const dds::sim::SimulatedGenerator &generator) {
    return dds::test::commands(generator);
}

class SessionTest : public ::testing::Test {
protected:
    void TearDown() override {
        sessions.clear();
        EXPECT_EQ(dds::device::HidController::runningThreads(), 0);
    }

    std::shared_ptr<dds::sim::SimulatedGenerator> plug(const std::wstring &serial) {
        return bus->plugGenerator(std::make_shared<dds::sim::SimulatedGenerator>(serial));
    }

    GeneratorSession &session(const QString &program = QStringLiteral("dds-ctl")) {
        sessions.push_back(std::make_unique<GeneratorSession>(bus->makeBackend(), program));
        return *sessions.back();
    }

    std::shared_ptr<dds::sim::SimulatedBus> bus = dds::sim::SimulatedBus::create();
    std::vector<std::unique_ptr<GeneratorSession>> sessions;
};

TEST_F(SessionTest, TheFirstGeneratorOrTheOneWithTheSerial) {
    bus->plugDevice(0x046D, 0xC52B, L"Mouse");
    plug(L"GEN-A");
    plug(L"GEN-B");

    GeneratorSession &first = session();
    ASSERT_EQ(first.open(), OpenResult::Opened);
    EXPECT_EQ(first.name(), "GEN-A");
    first.close();

    GeneratorSession &chosen = session();
    ASSERT_EQ(chosen.open(QStringLiteral("GEN-B")), OpenResult::Opened);
    EXPECT_EQ(chosen.serialNumber(), "GEN-B");

    GeneratorSession &missing = session();
    EXPECT_EQ(missing.open(QStringLiteral("GEN-C")), OpenResult::NoGenerator);
    EXPECT_EQ(missing.error(), "no generator with serial 'GEN-C' (attached: GEN-A, GEN-B)");
    EXPECT_FALSE(missing.isOpen());
}

TEST_F(SessionTest, NoGeneratorAmongOtherDevices) {
    bus->plugDevice(0x16C0, 0x05DC, L"Near miss");
    GeneratorSession &s = session();
    EXPECT_EQ(s.open(), OpenResult::NoGenerator);
    EXPECT_EQ(s.error(), "no generator found (USB 16c0:05df)");
}

// What was submitted is on the wire, in order, when whenWritten answers.
TEST_F(SessionTest, ReportsWrittenInOrderBeforeWhenWritten) {
    const auto generator = plug(L"GEN-A");
    GeneratorSession &s = session();
    ASSERT_EQ(s.open(), OpenResult::Opened);
    const Reports sent{report("00 21 00 E4 0B 54 02 10 27"), report("00 22 00 C8 17 A8 04 10 27"),
                       report("00 12 00 6B 00 00 00 00 00")};
    ASSERT_TRUE(s.submit(sent));
    bool written = false;
    Reports atThatTime;
    s.whenWritten([&] {
        written = true;
        atThatTime = received(*generator);
    });
    ASSERT_TRUE(pumpUntil([&] { return written; }));
    EXPECT_EQ(hex(atThatTime), hex(sent));
}

TEST_F(SessionTest, StatusAnswersComeAsSignals) {
    const auto generator = plug(L"GEN-A");
    GeneratorSession &s = session();
    ASSERT_EQ(s.open(), OpenResult::Opened);
    std::vector<dds::protocol::StatusReport> answers;
    QObject::connect(&s, &GeneratorSession::statusReceived,
                     [&](const dds::protocol::StatusReport &r) { answers.push_back(r); });
    s.requestStatus();
    ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(hex(answers[0]), hex(generator->statusReport()));
}

// One driver per generator: the second program is told who holds it, and gets it once the
// first has let go.
TEST_F(SessionTest, TheSecondProgramIsToldWhoHoldsTheGenerator) {
    plug(L"GEN-A");
    GeneratorSession &window = session(QStringLiteral("dds-panel"));
    ASSERT_EQ(window.open(), OpenResult::Opened);

    GeneratorSession &second = session();
    EXPECT_EQ(second.open(), OpenResult::Busy);
    EXPECT_EQ(second.error(),
              QStringLiteral("generator GEN-A is in use by dds-panel (pid %1)").arg(getpid()));

    window.submit(report("00 12 00 00 03 00 00 00 00"));
    window.close();
    EXPECT_TRUE(pumpUntil([&] { return second.open() == OpenResult::Opened; }));
}

TEST_F(SessionTest, LostWhenUnplugged) {
    const auto generator = plug(L"GEN-A");
    GeneratorSession &s = session();
    ASSERT_EQ(s.open(), OpenResult::Opened);
    bool lost = false;
    QObject::connect(&s, &GeneratorSession::lost, [&] { lost = true; });
    bus->unplugGenerator(generator);
    ASSERT_TRUE(pumpUntil([&] { return lost; }));
    EXPECT_FALSE(s.isOpen());
    EXPECT_FALSE(s.submit(report("00 12 00 00 03 00 00 00 00")));

    // The lock went with it: the generator, plugged in again, can be had.
    bus->plugGenerator(generator);
    GeneratorSession &again = session();
    EXPECT_TRUE(pumpUntil([&] { return again.open() == OpenResult::Opened; }));
}

// A backend that lists the generator but may not open it, as hidraw without permission.
class RefusingBackend : public dds::device::HidBackend {
public:
    explicit RefusingBackend(std::unique_ptr<dds::device::HidBackend> inner)
        : inner_(std::move(inner)) {}
    std::vector<dds::device::HidDeviceInfo> enumerate() override { return inner_->enumerate(); }
    std::unique_ptr<dds::device::HidConnection> open(const std::string &,
                                                     std::string *error) override {
        *error = "Cannot open the generator (sim:1): permission denied. Install the udev rule.";
        return nullptr;
    }
    void watch(std::function<void()> changed) override { inner_->watch(std::move(changed)); }

private:
    std::unique_ptr<dds::device::HidBackend> inner_;
};

TEST_F(SessionTest, CannotOpenSaysWhatTheBackendSays) {
    plug(L"GEN-A");
    GeneratorSession refused(std::make_unique<RefusingBackend>(bus->makeBackend()));
    EXPECT_EQ(refused.open(), OpenResult::CannotOpen);
    EXPECT_EQ(refused.error(),
              "Cannot open the generator (sim:1): permission denied. Install the udev rule.");
    // Nothing was kept locked.
    EXPECT_EQ(session().open(), OpenResult::Opened);
}

// The Sweep page's points, at the runner's rhythm: the case table's half steps.
TEST_F(SessionTest, SweepRunnerSendsThePagesPoints) {
    const auto generator = plug(L"GEN-A");
    GeneratorSession &s = session();
    ASSERT_EQ(s.open(), OpenResult::Opened);
    const control_cases::SweepCase &halfSteps = control_cases::sweepCases()[1];
    ASSERT_EQ(std::string(halfSteps.name), "half steps");

    dds::cli::SweepRunner sweep(s);
    QObject::connect(&sweep, &dds::cli::SweepRunner::pointSent, [&](std::int64_t sent) {
        if (sent == static_cast<std::int64_t>(halfSteps.millihertz.size()))
            sweep.finish();
    });
    dds::control::SweepInputs inputs = halfSteps.inputs;
    inputs.time = "50";
    ASSERT_TRUE(sweep.start(inputs));
    ASSERT_TRUE(pumpUntil([&] { return !sweep.isRunning(); }));
    bool written = false;
    s.whenWritten([&] { written = true; });
    ASSERT_TRUE(pumpUntil([&] { return written; }));
    // At 50 ms no point waits long enough to be replaced by the next, even on a busy machine.
    EXPECT_EQ(hex(received(*generator)), hex(control_cases::sweepReports(halfSteps)));
}

// Stop is final: with a slow device, the point waiting to be written is dropped, and only
// the one being written when Stop came still arrives.
TEST_F(SessionTest, NoSweepPointAfterStop) {
    const auto generator = plug(L"GEN-A");
    generator->setWriteDelay(std::chrono::milliseconds(40));
    GeneratorSession &s = session();
    ASSERT_EQ(s.open(), OpenResult::Opened);
    dds::cli::SweepRunner sweep(s);
    ASSERT_TRUE(sweep.start({"10", "0", "1", "1", "150"}));
    pumpFor(150ms);
    sweep.stop();
    const std::int64_t sent = sweep.pointsSent();
    const std::size_t arrivedAtStop = received(*generator).size();
    bool written = false;
    s.whenWritten([&] { written = true; });
    ASSERT_TRUE(pumpUntil([&] { return written; }));
    pumpFor(100ms);
    const std::size_t arrived = received(*generator).size();
    EXPECT_LE(arrived, arrivedAtStop + 1);
    EXPECT_LT(static_cast<std::int64_t>(arrived), sent);
    EXPECT_EQ(sweep.pointsSent(), sent);
}

} // namespace
