// SPDX-License-Identifier: MIT
// The server on the real generator core over the simulated bus: a client's sweep with a
// number of runs goes out point by point, and *OPC? answers once its last point is written.

#include "generator/generator.h"
#include "protocol/report_codec.h"
#include "scpi/server/generator_instrument.h"
#include "scpi/server/scpi_server.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_generator.h"
#include "socket_client.h"
#include "support/wire_log.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using scpi_test::Client;

namespace {

dds::protocol::Report output(std::int64_t millihertz, std::int32_t microwatts) {
    return dds::protocol::encodeCommand(dds::protocol::CMD_OUTPUT, millihertz, microwatts);
}

// The server on a generator core that has taken the simulated generator, and a client.
struct ServerOnTheGenerator : testing::Test {
    std::shared_ptr<dds::sim::SimulatedBus> bus = dds::sim::SimulatedBus::create();
    std::shared_ptr<dds::sim::SimulatedGenerator> device = bus->plugGenerator();
    dds::generator::Generator core{bus->makeBackend()};
    dds::scpi::GeneratorInstrument instrument{core};
    dds::scpi::ScpiServer server{instrument, "test"};
    std::unique_ptr<Client> client;

    void SetUp() override {
        core.takeNow();
        ASSERT_TRUE(core.isConnected());
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        client = std::make_unique<Client>(server.port());
        ASSERT_TRUE(client->connected());
    }
};

TEST_F(ServerOnTheGenerator, OpcAnswersOnceASingleListSweepHasSentItsPoints) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(client->ask("FREQ:MODE LIST;:LIST:FREQ 1MHZ,2MHZ;:LIST:POW 0,-10;:LIST:DWEL 100MS;"
                          ":INIT:CONT OFF;:INIT;*OPC?"),
              "1");
    // The second point goes out a dwell after the first, and both were written by then (a
    // dwell long enough that the first is written before the second could replace it).
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_EQ(dds::test::hexLines(dds::test::commands(*device)),
              dds::test::hexLines({output(1'000'000'000, 1000), output(2'000'000'000, 100)}));
    EXPECT_EQ(client->ask("SWE:STAT?;:SYST:ERR?"), "0;0,\"No error\"");
}

// The window's Start puts a sweep that runs until stopped in place of the client's counted
// one, without a stop: the client's *OPC? has nothing left to wait for.
TEST_F(ServerOnTheGenerator, OpcAnswersWhenASweepUntilStoppedTakesTheCountedOnesPlace) {
    client->write("FREQ:STAR 1MHZ;STOP 3MHZ;:SWE:DWEL 10MS;COUN 1000;:INIT;*OPC?\n");
    ASSERT_TRUE(scpi_test::waitFor([&] { return core.sweepRunning(); }));
    EXPECT_EQ(client->readLine(100), "(none)");
    core.startSweep(dds::control::SweepInputs{});
    EXPECT_EQ(client->readLine(), "1");
    core.stopSweep();
}

// A report of a Manual Set whose write fails is not tried again, and never passes for done:
// its error is queued before *OPC? answers, in the same message or the next.
TEST_F(ServerOnTheGenerator, AReportNotWrittenIsAnErrorBeforeOpcAnswers) {
    const dds::protocol::Report clock = dds::protocol::encodeClockSource(0, 1);
    const struct {
        const char *name;
        std::vector<std::string> messages; // the last one asks *OPC?
    } cases[] = {
        {"one message", {"FREQ 12.5MHZ;*OPC?"}},
        {"*OPC? after", {"FREQ 12.5MHZ", "*OPC?"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device->clearWireLog();
        device->failNextWriteOf(clock);
        for (std::size_t i = 0; i + 1 < c.messages.size(); ++i)
            client->write(c.messages[i] + "\n");
        EXPECT_EQ(client->ask(c.messages.back()), "1");
        EXPECT_EQ(client->ask("SYST:ERR?"), "-240,\"Hardware error;clock source not written\"");
        EXPECT_EQ(client->ask("SYST:ERR?"), "0,\"No error\"");
        const dds::test::Reports received = dds::test::commands(*device);
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[1], output(12'500'000'000, 10'000));
    }
}

} // namespace
