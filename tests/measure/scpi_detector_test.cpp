// SPDX-License-Identifier: MIT
#include "cable_fixture.h"

#include "measure/detector.h"
#include "support/emulated_power_meter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using dds::measure::Detector;
using dds::measure::DetectorOptions;
using dds::test::DetectorFault;
using dds::test::EmulatedPowerMeter;

// Runs the detector against an emulated SCPI power meter over TCP and checks both the levels and
// the commands that produced them. A test starts the meter, opens a detector on its URL, then
// tunes and reads. The fixture's output is what the two ends share: the test sets its frequency
// and level, and the meter reads it through the modelled filter. A fault plan lets a given number
// of points succeed before the fault, so failures are met in the middle of a run, and the exact
// error text is compared.
constexpr auto ShortTimeout = 300ms;

class ScpiMeter : public dds::test::DetectorTest {
protected:
    // The caller owns the meter and must keep it alive while a detector talks to it. With no
    // argument the plan is the default one, which the tests without a fault use.
    std::unique_ptr<EmulatedPowerMeter> startMeter(dds::test::FaultPlan fault = {}) {
        auto meter = std::make_unique<EmulatedPowerMeter>(
            EmulatedPowerMeter::Options{output.cable(dds::test::testFilter()), fault});
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed start is
        // recorded here and the meter is returned all the same.
        const auto started = meter->startTcp();
        EXPECT_TRUE(started.ok()) << started.error();
        return meter;
    }
};

TEST_F(ScpiMeter, IdentifiesItselfAndReadsTheModelledFilter) {
    auto meter = startMeter();
    auto detector = open(meter->url());
    ASSERT_TRUE(detector);
    EXPECT_EQ(detector->name(), meter->url() + " (Emulated,PowerMeter,0,1.0)");

    const dds::test::DeviceUnderTest filter = dds::test::testFilter();
    for (const double hertz : {9e6, 9.5e6, 10e6, 10.4e6, 11e6, 13e6}) {
        output.set(hertz, -3);
        ASSERT_TRUE(detector->tune(hertz).ok());
        const dds::Result<double> level = detector->read();
        ASSERT_TRUE(level.ok()) << level.error();
        // The filter's response is added to the output level in dB: at 10 MHz it is -2, so an
        // output of -3 should read about -5.
        EXPECT_NEAR(*level, -3 + filter.responseDb(hertz), dds::test::NoiseTolerance) << hertz;
        EXPECT_DOUBLE_EQ(meter->tunedHertz(), hertz);
    }
    // The instrument was cleared, identified, and per point tuned and asked for its errors.
    const std::vector<std::string> received = meter->received();
    // Fatal, because the indexing below would run past the end of a shorter list.
    ASSERT_GE(received.size(), 5u);
    EXPECT_EQ(received[0], "*CLS");
    EXPECT_EQ(received[1], "*IDN?");
    EXPECT_EQ(received[2], "SENS:FREQ 9000000");
    EXPECT_EQ(received[3], "SYST:ERR?");
    EXPECT_EQ(received[4], "MEAS:POW?");
}

TEST_F(ScpiMeter, SpectrumAnalyserMarkerCommandsAreTheOptions) {
    auto meter = startMeter();
    DetectorOptions options;
    // The {hz} placeholder is replaced by the frequency in whole hertz, so 10e6 goes out as
    // 10000000.
    options.tuneCommand = "SENS:FREQ:CENT {hz}";
    options.prepareCommand = "CALC:MARK1:MAX";
    options.readCommand = "CALC:MARK1:Y?";
    auto detector = open(meter->url(), options);
    ASSERT_TRUE(detector);
    output.set(10e6, 0);
    ASSERT_TRUE(detector->tune(10e6).ok());
    const dds::Result<double> level = detector->read();
    ASSERT_TRUE(level.ok()) << level.error();
    EXPECT_NEAR(*level, -2, dds::test::NoiseTolerance);
    const std::vector<std::string> received = meter->received();
    // Skips the *CLS and *IDN? sent at opening, leaving the commands of one point. The error queue
    // is asked twice: after tuning, and after the marker reading.
    const std::vector<std::string> point(received.begin() + 2, received.end());
    EXPECT_EQ(point, (std::vector<std::string>{"SENS:FREQ:CENT 10000000", "SYST:ERR?",
                                               "CALC:MARK1:MAX", "CALC:MARK1:Y?", "SYST:ERR?"}));
}

TEST_F(ScpiMeter, GarbageIsQuotedWithTheCommand) {
    // The 2 is the number of good points before the fault, and measureGood must use up exactly
    // that many for the next reading to be the bad one.
    auto meter = startMeter({DetectorFault::Garbage, 2});
    auto detector = open(meter->url());
    ASSERT_TRUE(detector);
    measureGood(*detector, 2);
    ASSERT_TRUE(detector->tune(10e6).ok());
    const dds::Result<double> level = detector->read();
    ASSERT_FALSE(level.ok());
    // The doubled backslashes mean that the message spells unprintable bytes as text such as \x01
    // and does not carry them raw.
    EXPECT_EQ(level.error(),
              meter->url() + ": 'MEAS:POW?': garbage answer '#\\x01\\x7F garbage \\xFF'");
}

TEST_F(ScpiMeter, AReadingThatNeverComesTimesOutAndTheLinkIsNotTrustedAfter) {
    auto meter = startMeter({DetectorFault::Silent, 1});
    DetectorOptions options;
    options.timeout = ShortTimeout;
    auto detector = open(meter->url(), options);
    ASSERT_TRUE(detector);
    measureGood(*detector, 1);
    ASSERT_TRUE(detector->tune(10e6).ok());
    // The clock starts after the tune, so only the wait inside read is measured. It must last at
    // least the 300 ms timeout, and 2 s more are allowed for a slow machine.
    const auto start = std::chrono::steady_clock::now();
    const dds::Result<double> level = detector->read();
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(level.ok());
    EXPECT_EQ(level.error(), meter->url() + ": 'MEAS:POW?': timeout after 300 ms");
    EXPECT_GE(waited, ShortTimeout);
    EXPECT_LT(waited, ShortTimeout + 2s);
    // An answer arriving after the timeout could be taken for the reply to a later command, so the
    // detector refuses further use, even for a plain tune.
    const dds::Outcome<> next = detector->tune(11e6);
    ASSERT_FALSE(next.ok());
    EXPECT_NE(next.error().find("not used after the earlier failure"), std::string::npos);
}

TEST_F(ScpiMeter, ThePortClosedMidRunIsSaid) {
    auto meter = startMeter({DetectorFault::Close, 3});
    auto detector = open(meter->url());
    ASSERT_TRUE(detector);
    measureGood(*detector, 3);
    ASSERT_TRUE(detector->tune(10e6).ok());
    const dds::Result<double> level = detector->read();
    ASSERT_FALSE(level.ok());
    EXPECT_EQ(level.error(), meter->url() + ": 'MEAS:POW?': connection closed by the instrument");
}

TEST_F(ScpiMeter, AnErrorQueueEntryAfterTuningIsTheInstrumentsWords) {
    auto meter = startMeter({DetectorFault::ErrorQueue, 2});
    auto detector = open(meter->url());
    ASSERT_TRUE(detector);
    measureGood(*detector, 2);
    // The failure shows in tune and not in read, because tune asks SYST:ERR? after its command and
    // passes on the entry with the command that caused it.
    const dds::Outcome<> tuned = detector->tune(250e6);
    ASSERT_FALSE(tuned.ok());
    EXPECT_EQ(tuned.error(), meter->url() + ": 'SENS:FREQ 250000000': instrument error "
                                            "-222,\"Data out of range\"");
}

TEST_F(ScpiMeter, ATuneCommandTheInstrumentCannotTakeFailsAtTheFirstPoint) {
    auto meter = startMeter();
    DetectorOptions options;
    options.tuneCommand = "SENS:FRQ {hz}";
    auto detector = open(meter->url(), options);
    // Opening succeeds even with a wrong tune command, since that command is first sent by tune.
    ASSERT_TRUE(detector);
    const dds::Outcome<> tuned = detector->tune(10e6);
    ASSERT_FALSE(tuned.ok());
    EXPECT_EQ(tuned.error(), meter->url() + ": 'SENS:FRQ 10000000': instrument error "
                                            "-113,\"Undefined header\"");
}

TEST_F(ScpiMeter, NoInstrumentThereIsRefusedNamingTheUrl) {
    auto meter = startMeter();
    const std::string url = meter->url();
    // The URL is copied first because the meter is gone after this. Its port was open a moment ago
    // and now has no listener, which is what gets the connection refused.
    meter.reset();
    const auto detector = dds::measure::openDetector(url, dds::test::withTimeout(ShortTimeout));
    ASSERT_FALSE(detector.ok());
    EXPECT_EQ(detector.error(), url + ": cannot connect: Connection refused");
}

TEST_F(ScpiMeter, CancelEndsAWaitAtOnce) {
    // No reading is ever answered. The 10 s timeout is well above the 5 s limit checked at the
    // end, so the test can pass only if cancel ends the wait.
    auto meter = startMeter({DetectorFault::Silent, 0});
    auto detector = open(meter->url(), dds::test::withTimeout(std::chrono::milliseconds(10000)));
    ASSERT_TRUE(detector);
    std::thread stopper([&] {
        // Gives the main thread time to be waiting inside read before cancel is called from this
        // one.
        std::this_thread::sleep_for(50ms);
        detector->cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    const dds::Result<double> level = detector->read();
    // Joined before the first ASSERT, which returns on failure: destroying a thread that is still
    // joinable would terminate the whole program.
    stopper.join();
    ASSERT_FALSE(level.ok());
    EXPECT_EQ(level.error(), meter->url() + ": 'MEAS:POW?': cancelled");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

} // namespace
