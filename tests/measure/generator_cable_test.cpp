// SPDX-License-Identifier: MIT
// An emulated power meter on the cable of an in-process simulated generator: what the
// generator last took is what the meter sees, the status polls in between change nothing.
#include "cable_fixture.h"

#include "measure/detector.h"
#include "protocol/report_codec.h"
#include "support/emulated_power_meter.h"
#include "support/generator_output.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t MillihertzPerHertz = 1000;

TEST(GeneratorCable, TheMeterSeesTheLastOutputReportThroughItsFilter) {
    dds::sim::SimulatedGenerator generator;
    dds::test::EmulatedCable::Options cable;
    cable.source = dds::test::generatorOutputSource(generator);
    cable.device = dds::test::testFilter();
    dds::test::EmulatedPowerMeter meter({cable, {}});
    ASSERT_TRUE(meter.startTcp().ok());
    auto detector = dds::measure::openDetector(meter.url());
    ASSERT_TRUE(detector.ok()) << detector.error();

    // Before any output report: the floor.
    const dds::Result<double> before = (*detector)->read();
    ASSERT_TRUE(before.ok()) << before.error();
    EXPECT_NEAR(*before, -90, dds::test::NoiseTolerance);

    for (const double hertz : {9.7e6, 10e6, 10.2e6}) {
        generator.receive(dds::protocol::encodeCommand(
            dds::protocol::CMD_OUTPUT, static_cast<std::int64_t>(hertz) * MillihertzPerHertz,
            1000));
        generator.receive(dds::protocol::encodeCommand(dds::protocol::CMD_STATUS, 0, 0));
        ASSERT_TRUE((*detector)->tune(hertz).ok());
        const dds::Result<double> level = (*detector)->read();
        ASSERT_TRUE(level.ok()) << level.error();
        EXPECT_NEAR(*level, dds::test::testFilter().responseDb(hertz), dds::test::NoiseTolerance);
    }
}

} // namespace
