// SPDX-License-Identifier: MIT
// `dds-ctl response` in process on the simulated bus, with a detector that answers at once
// and records what the generator held at each reading: the sweep plan's bytes in order and
// nothing else, each point written and settled before it is read, the CSV, the reference,
// a detector that fails mid-run and Ctrl-C (over --connect: response_remote_test.cpp).

#include "cli/exit_codes.h"
#include "cli/local_link.h"
#include "cli/response_command.h"
#include "cli/sweep_command.h"
#include "device/hid_controller.h"
#include "response_cases.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_generator.h"
#include "support/control_cases.h"
#include "support/fake_detector.h"
#include "support/wire_log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>

namespace {

using namespace std::chrono_literals;
using control_cases::MHz;
using control_cases::Reports;
using dds::cli::ResponseArguments;
using dds::test::FakeDetector;
using dds::test::SeenOutput;
using response_cases::bandPass;
using response_cases::lines;
using response_cases::readAll;
using response_cases::sweepPlanReports;

// Runs measureResponse against a simulated generator and checks what it leaves behind: the reports
// on the wire, the CSV, the exit code and the line on stderr. The fixture plugs the generator in,
// link() takes it, and seen() lets the fake detector look up, at each reading, the last output
// report that arrived and when. That ties each reading to the point it belongs to, so the tests
// can prove that writing and settling come before reading. The later tests break a run in the
// middle, by the detector, by Ctrl-C or by the generator, and count points written against points
// kept.
constexpr std::uint8_t CmdOutput = 0x20;

class ResponseSession : public ::testing::Test {
protected:
    // The generator has to be on the bus before link() is called, since takeNow fails when none is
    // attached.
    void SetUp() override {
        simulated = bus->plugGenerator(std::make_shared<dds::sim::SimulatedGenerator>(L"GEN-R"));
    }
    // A test's links are locals of its body and are gone by now, so a controller thread still
    // running here was left behind by a link's shutdown.
    void TearDown() override { EXPECT_EQ(dds::device::HidController::runningThreads(), 0); }

    // The link dds-ctl would open on the test's bus.
    std::unique_ptr<dds::cli::LocalLink> link() {
        auto generator = std::make_unique<dds::generator::Generator>(
            bus->makeBackend(), dds::cli::commandSettings({}, nullptr));
        EXPECT_TRUE(dds::cli::takeNow(*generator));
        return std::make_unique<dds::cli::LocalLink>(std::move(generator));
    }

    // The last output setting the simulated generator received.
    FakeDetector::Seen seen() {
        // The lambda holds its own shared pointer to the generator, so it does not depend on the
        // fixture's member.
        return [generator = simulated]() -> std::optional<SeenOutput> {
            const std::vector<dds::sim::WireEntry> log = generator->wireLog();
            // Newest entry first, so the first output report met is the setting in force. Other
            // reports, such as status requests, are passed over.
            for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
                if (entry->report[1] == CmdOutput) {
                    // The frequency is in bytes 2 to 6, lowest byte first, so the loop starts at
                    // the highest. 00 CA 9A 3B 00 gives 0x3B9ACA00 = 1'000'000'000 mHz, which is 1
                    // MHz.
                    std::int64_t millihertz = 0;
                    for (int i = 6; i >= 2; --i)
                        millihertz = millihertz << 8 | entry->report[i];
                    return SeenOutput{millihertz, entry->at};
                }
            }
            // No output report has arrived yet; a reading taken now would fail the test's check
            // that its point was written.
            return std::nullopt;
        };
    }

    // Five logarithmic points: 1, 3.16, 10, 31.6 and 100 MHz, each at 0 dBm with one reading. The
    // tests below that count reports or CSV lines rely on this plan.
    ResponseArguments arguments(const QString &csv) {
        return {.positional = {"1", "100"},
                .points = "5",
                .log = true,
                .power = "0",
                .meter = "fake://detector",
                .settle = "20",
                .csv = csv.toStdString()};
    }

    QString path(const char *name) const { return dir.path() + "/" + name; }

    std::shared_ptr<dds::sim::SimulatedBus> bus = dds::sim::SimulatedBus::create();
    std::shared_ptr<dds::sim::SimulatedGenerator> simulated;
    QTemporaryDir dir;
};

TEST_F(ResponseSession, ThePlansReportsEachWrittenAndSettledBeforeItIsRead) {
    const ResponseArguments given = arguments(path("run.csv"));
    const dds::cli::ResponseRequest request = dds::cli::parseResponse(given);
    auto detector = std::make_unique<FakeDetector>(seen(), bandPass);
    // Fetched before the detector is moved into measureResponse; afterwards the record is the
    // test's only way to its readings.
    const auto record = detector->record();
    auto generator = link();
    EXPECT_EQ(dds::cli::measureResponse(*generator, request, std::move(detector)),
              dds::cli::ExitOk);

    // Nothing but the sweep's points: no configuration report, no other output setting.
    const Reports plan = sweepPlanReports();
    ASSERT_EQ(plan.size(), 5u);
    // The first point in full: 1 MHz in bytes 2 to 6, then E8 03 = 1000 microwatts, which is 0
    // dBm.
    EXPECT_EQ(control_cases::hex(plan.front()), "00 20 00 CA 9A 3B 00 E8 03");
    EXPECT_EQ(control_cases::hex(dds::test::commands(*simulated)), control_cases::hex(plan));

    ASSERT_EQ(record->reads.size(), plan.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(i);
        const FakeDetector::Read &read = record->reads[i];
        ASSERT_TRUE(read.seen);
        EXPECT_EQ(read.seen->millihertz, request.plan[i].millihertz);
        // The detector is tuned in Hz, the plan counts millihertz.
        EXPECT_EQ(record->tunes[i], static_cast<double>(request.plan[i].millihertz) / 1000);
        // Measured from the report's arrival at the generator, not from when it was queued. Only a
        // lower bound is checked, so a slow machine does not fail the test.
        EXPECT_GE(read.at - read.seen->at, 20ms);
    }

    const std::vector<std::string> csv = lines(readAll(path("run.csv")));
    ASSERT_EQ(csv.size(), 6u);
    EXPECT_EQ(csv[0], "frequency_Hz,level_dBm,spread_dB");
    // With a single reading per point there is no range, so the spread is 0.000.
    EXPECT_EQ(csv[1], "1000000," + dds::response::decibelText(bandPass(1 * MHz, 0)) + ",0.000");
    EXPECT_EQ(csv[5], "100000000," + dds::response::decibelText(bandPass(100 * MHz, 0)) + ",0.000");
}

// --average 3: three readings per point, their power's mean and their range.
TEST_F(ResponseSession, AveragedReadings) {
    ResponseArguments given = arguments(path("run.csv"));
    given.average = "3";
    given.points = "2";
    // The remainder gives both points the same three levels: -10, -11 and -12 dBm.
    const auto level = [](std::int64_t, std::size_t reading) {
        return reading % 3 == 0 ? -10.0 : reading % 3 == 1 ? -11.0 : -12.0;
    };
    auto detector = std::make_unique<FakeDetector>(seen(), level);
    const auto record = detector->record();
    auto generator = link();
    ASSERT_EQ(
        dds::cli::measureResponse(*generator, dds::cli::parseResponse(given), std::move(detector)),
        dds::cli::ExitOk);
    EXPECT_EQ(record->reads.size(), 6u);
    // The mean is taken in milliwatts: (0.1 + 0.0794 + 0.0631) / 3 = 0.0808 mW, or -10.924 dBm.
    // Averaging the decibels would give -11.000, so the two methods can be told apart. The spread
    // is -10 less -12, 2.000 dB.
    const std::string mean = dds::response::decibelText(
        10 * std::log10((0.1 + std::pow(10, -1.1) + std::pow(10, -1.2)) / 3));
    EXPECT_EQ(readAll(path("run.csv")), "frequency_Hz,level_dBm,spread_dB\n1000000," + mean +
                                            ",2.000\n100000000," + mean + ",2.000\n");
}

// A through-path run kept, then a run with a device: its own response. A reference of
// another plan is refused before anything is sent.
TEST_F(ResponseSession, ReferenceSavedTakenOffAndRefusedForAnotherPlan) {
    ResponseArguments through = arguments(path("thru-run.csv"));
    through.saveReference = path("thru.csv").toStdString();
    // The loss grows with frequency, from -1.01 dBm at 1 MHz to -2 dBm at 100 MHz, so a reference
    // value taken from the wrong row would show in the response.
    const auto cable = [](std::int64_t millihertz, std::size_t) {
        return -1.0 - static_cast<double>(millihertz) / (100.0 * MHz);
    };
    {
        // The link lives only in this block: it holds the generator, and the next run must be able
        // to take it.
        auto generator = link();
        ASSERT_EQ(dds::cli::measureResponse(*generator, dds::cli::parseResponse(through),
                                            std::make_unique<FakeDetector>(seen(), cable)),
                  dds::cli::ExitOk);
    }
    EXPECT_EQ(lines(readAll(path("thru.csv"))).size(), 7u); // comment, header, 5 points

    ResponseArguments device = arguments(path("dut.csv"));
    device.reference = path("thru.csv").toStdString();
    // Cable and device add up in decibels, so taking the reference off must leave bandPass alone.
    const auto withDevice = [&](std::int64_t millihertz, std::size_t n) {
        return cable(millihertz, n) + bandPass(millihertz, n);
    };
    {
        auto generator = link();
        ASSERT_EQ(dds::cli::measureResponse(*generator, dds::cli::parseResponse(device),
                                            std::make_unique<FakeDetector>(seen(), withDevice)),
                  dds::cli::ExitOk);
    }
    const std::vector<std::string> csv = lines(readAll(path("dut.csv")));
    ASSERT_EQ(csv.size(), 6u);
    EXPECT_EQ(csv[0], "frequency_Hz,level_dBm,spread_dB,reference_dBm,response_dB");
    const auto plan = dds::cli::parseResponse(device).plan;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const QStringList cells = QString::fromStdString(csv[i + 1]).split(',');
        ASSERT_EQ(cells.size(), 5);
        // Values are printed to three decimals, so two rounded levels can put their difference off
        // by about 0.001; 0.002 leaves room for that.
        EXPECT_NEAR(cells[4].toDouble(), bandPass(plan[i].millihertz, 0), 0.002) << csv[i + 1];
    }

    // The two runs above wrote their points; from here on, one output report in the log means a
    // refusal came too late.
    simulated->clearWireLog();
    for (ResponseArguments other : {device, device}) {
        if (other.power == "0")
            other.power = "-10";
        // Both power and number of points now differ from the reference. The text expected below
        // is about the points, so their number is compared before the power.
        other.points = "4";
        SCOPED_TRACE(*other.points);
        auto generator = link();
        try {
            dds::cli::measureResponse(*generator, dds::cli::parseResponse(other),
                                      std::make_unique<FakeDetector>(seen(), cable));
            ADD_FAILURE() << "not refused";
        } catch (const dds::cli::BadInput &refused) {
            EXPECT_EQ(std::string(refused.what()),
                      "reference " + *other.reference +
                          " has 5 points, the sweep 4: take the reference with the same plan");
        }
        EXPECT_EQ(dds::test::countReports(*simulated, CmdOutput), 0u);
    }
    // Same five points as the reference, so the count passes and the power is what gets refused,
    // at the first point.
    ResponseArguments quieter = device;
    quieter.power = "-10";
    try {
        auto generator = link();
        dds::cli::measureResponse(*generator, dds::cli::parseResponse(quieter),
                                  std::make_unique<FakeDetector>(seen(), cable));
        ADD_FAILURE() << "not refused";
    } catch (const dds::cli::BadInput &refused) {
        EXPECT_EQ(std::string(refused.what()),
                  "reference " + *quieter.reference +
                      " was taken at another power: point 1 at 0.000 dBm, the sweep's at -10.000 "
                      "dBm");
    }
    EXPECT_EQ(dds::test::countReports(*simulated, CmdOutput), 0u);
}

// The detector fails at point 3: exit code 1, a line naming it and the point, the CSV with
// the two points before; the failing point was written, no point after it.
TEST_F(ResponseSession, DetectorFailingMidRun) {
    auto detector = std::make_unique<FakeDetector>(seen(), bandPass);
    // Readings count from 0 and there is one per point, so 2 is point 3, the 10 MHz middle of the
    // sweep.
    detector->failAt(2, "no answer within 2000 ms");
    auto generator = link();
    // Capturing starts once the link is open, so the text compared below is the run's own.
    testing::internal::CaptureStderr();
    const int exitCode = dds::cli::measureResponse(
        *generator, dds::cli::parseResponse(arguments(path("run.csv"))), std::move(detector));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, dds::cli::ExitNoGenerator);
    EXPECT_EQ(said, "dds-ctl: fake://detector: point 3 (10 MHz): no answer within 2000 ms\n");
    // The header and two points; the third was written to the generator but has no reading to
    // record.
    EXPECT_EQ(lines(readAll(path("run.csv"))).size(), 3u);
    EXPECT_EQ(dds::test::countReports(*simulated, CmdOutput), 3u);
}

// Ctrl-C during the fourth reading: the three points before it kept, the one under way
// dropped, no point after it; exit code 0 as a sweep's.
TEST_F(ResponseSession, CtrlCKeepsThePointsMeasured) {
    auto detector = std::make_unique<FakeDetector>(seen(), bandPass);
    // The signal is raised from inside a reading, so measureResponse must have its SIGINT handling
    // in place by then; the default action would end the test program.
    detector->callAt(3, [] {
        std::raise(SIGINT);
        // A reading takes a while; the stop is heard meanwhile.
        std::this_thread::sleep_for(100ms);
    });
    auto generator = link();
    testing::internal::CaptureStderr();
    const int exitCode = dds::cli::measureResponse(
        *generator, dds::cli::parseResponse(arguments(path("run.csv"))), std::move(detector));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, dds::cli::ExitOk);
    EXPECT_EQ(said, "dds-ctl: response: stopped after 3 of 5 points\n");
    EXPECT_EQ(lines(readAll(path("run.csv"))).size(), 4u);
    // One more than the points kept: the fourth was already on the wire when its reading was
    // interrupted.
    EXPECT_EQ(dds::test::countReports(*simulated, CmdOutput), 4u);
}

// The generator fails to take a point: its line, exit code 1, the points before kept.
TEST_F(ResponseSession, GeneratorFailingMidRun) {
    auto detector = std::make_unique<FakeDetector>(seen(), bandPass);
    // Set during the second reading, when point 2 is already written, so the first write to fail
    // is point 3's.
    detector->callAt(1, [generator = simulated] { generator->setWritesFail(true); });
    auto generator = link();
    testing::internal::CaptureStderr();
    const int exitCode = dds::cli::measureResponse(
        *generator, dds::cli::parseResponse(arguments(path("run.csv"))), std::move(detector));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, dds::cli::ExitNoGenerator);
    // Only this part of the line is checked. It says 1 of 1 because the failing point goes out as
    // a single report.
    EXPECT_NE(said.find("failed to take 1 of 1 reports"), std::string::npos) << said;
    // The header and two points: the second reading still completes and is kept, though writes
    // already fail.
    EXPECT_EQ(lines(readAll(path("run.csv"))).size(), 3u);
}

} // namespace
