// SPDX-License-Identifier: MIT
#include "cable_fixture.h"

#include "measure/detector.h"
#include "support/emulated_tinysa.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using dds::measure::Detector;
using dds::measure::DetectorOptions;
using dds::test::DetectorFault;
using dds::test::EmulatedTinySa;

// Runs the detector against an emulated tinySA on a pseudo-terminal, where a reading is a short
// scan around the tuned frequency and the strongest point is taken. The tests check the
// conversation from opening to closing, the levels through the modelled filter, and the text of
// each failure. The fault tests share one helper, which measures some good points and returns the
// error of the next one as a string. The last tests open things that are not a tinySA and expect
// to be refused at once or after the timeout.
constexpr auto ShortTimeout = 300ms;

class TinySa : public dds::test::DetectorTest {
protected:
    std::unique_ptr<EmulatedTinySa> startTinySa(dds::test::FaultPlan fault = {}) {
        auto tinySa = std::make_unique<EmulatedTinySa>(
            EmulatedTinySa::Options{output.cable(dds::test::testFilter()), fault});
        const auto started = tinySa->startPty();
        EXPECT_TRUE(started.ok()) << started.error();
        return tinySa;
    }

    // The error of the reading after `good` good ones.
    std::string faultError(EmulatedTinySa &tinySa, int good, DetectorOptions options = {}) {
        // The helper always ends in a string, so a detector that did not open or a reading that
        // wrongly succeeded shows up in the caller's comparison.
        auto detector = open(tinySa.url(), options);
        if (!detector)
            return "not opened";
        measureGood(*detector, good);
        // Tuning has to succeed under every fault, because the scan is sent by read. At 10 MHz the
        // scan runs from 9950000 to 10050000, the numbers in the expected errors.
        EXPECT_TRUE(detector->tune(10e6).ok());
        const dds::Result<double> level = detector->read();
        return level.ok() ? "read " + std::to_string(*level) : level.error();
    }
};

TEST_F(TinySa, IdentifiesItselfAndReadsTheModelledFilter) {
    auto tinySa = startTinySa();
    auto detector = open(tinySa->url());
    ASSERT_TRUE(detector);
    EXPECT_EQ(detector->name(), tinySa->url() + " (tinySA4_v1.4-emulated)");

    const dds::test::DeviceUnderTest filter = dds::test::testFilter();
    for (const double hertz : {9e6, 9.5e6, 10e6, 10.4e6, 11e6, 13e6}) {
        output.set(hertz, -3);
        ASSERT_TRUE(detector->tune(hertz).ok());
        const dds::Result<double> level = detector->read();
        ASSERT_TRUE(level.ok()) << level.error();
        // The strongest of 11 points is at least the centre one: noise can only lift it.
        EXPECT_NEAR(*level, -3 + filter.responseDb(hertz), dds::test::NoiseTolerance) << hertz;
    }
    const std::vector<std::string> received = tinySa->received();
    ASSERT_GE(received.size(), 4u);
    EXPECT_EQ(received[0], "");
    EXPECT_EQ(received[1], "version");
    EXPECT_EQ(received[2], "trace dBm");
    // The window is 50 kHz either side of 9 MHz. Its 11 points lie 10 kHz apart, which puts the
    // sixth exactly on the tuned frequency.
    EXPECT_EQ(received[3], "scan 8950000 9050000 11 2");
}

TEST_F(TinySa, ClosingResumesTheSweep) {
    auto tinySa = startTinySa();
    // Destroying the detector is what sends the resume command.
    open(tinySa->url()).reset();
    // The emulator receives the command on its own time, so the record is polled for up to about a
    // second (100 times 10 ms) before the check.
    for (int i = 0; i < 100 && tinySa->received().back() != "resume"; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(tinySa->received().back(), "resume");
}

TEST_F(TinySa, GarbageIsQuotedWithTheCommand) {
    auto tinySa = startTinySa({DetectorFault::Garbage, 2});
    EXPECT_EQ(faultError(*tinySa, 2),
              tinySa->url() + ": 'scan 9950000 10050000 11 2': garbage answer '\\x01\\xFE\\x02'");
}

TEST_F(TinySa, AReadingThatNeverComesTimesOut) {
    auto tinySa = startTinySa({DetectorFault::Silent, 1});
    DetectorOptions options;
    options.timeout = ShortTimeout;
    EXPECT_EQ(faultError(*tinySa, 1, options),
              tinySa->url() + ": 'scan 9950000 10050000 11 2': timeout after 300 ms");
}

TEST_F(TinySa, ThePortClosedMidRunIsSaid) {
    auto tinySa = startTinySa({DetectorFault::Close, 3});
    EXPECT_EQ(faultError(*tinySa, 3),
              tinySa->url() + ": 'scan 9950000 10050000 11 2': port closed (unplugged?)");
}

TEST_F(TinySa, TheInstrumentsRefusalIsItsWords) {
    auto tinySa = startTinySa({DetectorFault::ErrorQueue, 0});
    EXPECT_EQ(faultError(*tinySa, 0), tinySa->url() +
                                          ": 'scan 9950000 10050000 11 2': the tinySA answered "
                                          "'frequency range is invalid'");
}

TEST_F(TinySa, SomethingThatIsNoTinySaIsRefusedAtOpen) {
    const auto notATerminal = dds::measure::openDetector("tinysa:/dev/null");
    ASSERT_FALSE(notATerminal.ok());
    // A search from the end limited to position 0 is a test for a prefix, so whatever follows
    // these words in the message is left open.
    EXPECT_EQ(notATerminal.error().rfind("tinysa:/dev/null: not a serial port", 0), 0u)
        << notATerminal.error();
    // Here the open call itself fails, so the message ends in the system's own error text. The
    // device above opens but is no terminal.
    const auto missing = dds::measure::openDetector("tinysa:/dev/ttyACM-none");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "tinysa:/dev/ttyACM-none: cannot open /dev/ttyACM-none: No such "
                               "file or directory");
}

TEST_F(TinySa, ATerminalThatNeverPromptsIsNoTinySa) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The other end of a pseudo-terminal cannot be opened until it has been granted and unlocked.
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // ptsname returns a static buffer that a later call may overwrite, so the name is copied at
    // once.
    const std::string url = std::string("tinysa:") + ::ptsname(master);
    const auto detector = dds::measure::openDetector(url, dds::test::withTimeout(ShortTimeout));
    ::close(master);
    // The checks come after the close, since a failing ASSERT returns and would leave the
    // descriptor open.
    ASSERT_FALSE(detector.ok());
    EXPECT_EQ(detector.error(), url + ": no tinySA prompt: timeout after 300 ms");
}

} // namespace
