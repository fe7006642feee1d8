// SPDX-License-Identifier: MIT
// The kernel's USBTMC node cannot be had here; a pseudo-terminal stands in for it. It takes
// no USBTMC ioctl, so these cases run the line framing and the poll-bounded waits that a
// stand-in (or a kernel before 4.19) gets, with the same SCPI conversation on top.
#include "cable_fixture.h"

#include "measure/detector.h"
#include "support/emulated_power_meter.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using dds::measure::DetectorOptions;
using dds::test::DetectorFault;
using dds::test::EmulatedPowerMeter;

// Checks that the SCPI conversation gives the same name, levels and errors when it runs over a
// device node instead of a socket. The meter is started on a pseudo-terminal and reached through a
// usbtmc URL. One test reads a good point, one goes through the faults in a table, and the last
// opens a node that does not exist.
class UsbtmcStandIn : public dds::test::DetectorTest {
protected:
    std::unique_ptr<EmulatedPowerMeter> startMeter(dds::test::FaultPlan fault = {}) {
        auto meter = std::make_unique<EmulatedPowerMeter>(
            EmulatedPowerMeter::Options{output.cable(dds::test::testFilter()), fault});
        const auto started = meter->startPty();
        EXPECT_TRUE(started.ok()) << started.error();
        return meter;
    }
};

TEST_F(UsbtmcStandIn, IdentifiesAndReads) {
    auto meter = startMeter();
    // Makes sure the URL leads to the pseudo-terminal before anything is concluded from the
    // readings.
    ASSERT_EQ(meter->url().rfind("usbtmc:/dev/pts/", 0), 0u) << meter->url();
    auto detector = dds::measure::openDetector(meter->url());
    ASSERT_TRUE(detector.ok()) << detector.error();
    EXPECT_EQ((*detector)->name(), meter->url() + " (Emulated,PowerMeter,0,1.0)");
    output.set(10.5e6, 0);
    ASSERT_TRUE((*detector)->tune(10.5e6).ok());
    const dds::Result<double> level = (*detector)->read();
    ASSERT_TRUE(level.ok()) << level.error();
    // The output is at 0, so the expected level is the filter's response alone.
    EXPECT_NEAR(*level, dds::test::testFilter().responseDb(10.5e6), dds::test::NoiseTolerance);
}

TEST_F(UsbtmcStandIn, FaultsGiveTheirErrors) {
    struct Case {
        DetectorFault fault;
        std::string says;
    };
    for (const Case &c :
         {Case{DetectorFault::Garbage, "': 'MEAS:POW?': garbage answer '#"},
          Case{DetectorFault::Silent, "': 'MEAS:POW?': timeout after 300 ms"},
          Case{DetectorFault::Close, "': 'MEAS:POW?': device closed (unplugged?)"},
          Case{DetectorFault::ErrorQueue, "': 'SENS:FREQ 10000000': instrument error -222"}}) {
        // Each case gets a fresh meter with one good point, so the fault falls on the second. The
        // detector is declared later and so is destroyed before its meter.
        auto meter = startMeter({c.fault, 1});
        auto detector = dds::measure::openDetector(meter->url(), dds::test::withTimeout(300ms));
        ASSERT_TRUE(detector.ok()) << detector.error();
        output.set(10e6, 0);
        ASSERT_TRUE((*detector)->tune(10e6).ok());
        ASSERT_TRUE((*detector)->read().ok());
        std::string error;
        // The error queue fault shows in tune and the others in read, so the first failure of the
        // two is kept. If neither fails, the string stays empty and the check below fails.
        if (const dds::Outcome<> tuned = (*detector)->tune(10e6); !tuned)
            error = tuned.error();
        else if (const dds::Result<double> level = (*detector)->read(); !level)
            error = level.error();
        // The quote that opens each table text is cut off, leaving for example ": 'MEAS:POW?':
        // timeout after 300 ms" straight after the URL.
        EXPECT_EQ(error.rfind(meter->url() + c.says.substr(1), 0), 0u) << error;
    }
}

TEST(UsbtmcNode, AMissingNodeIsRefusedNamingIt) {
    const auto detector = dds::measure::openDetector("usbtmc:/dev/usbtmc-none");
    ASSERT_FALSE(detector.ok());
    EXPECT_EQ(detector.error(),
              "usbtmc:/dev/usbtmc-none: cannot open /dev/usbtmc-none: No such file or directory");
}

} // namespace
