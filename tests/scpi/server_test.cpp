// SPDX-License-Identifier: MIT
// The server on real loopback sockets: limits, refusals, and clients that misbehave.

#include "fake_instrument.h"
#include "scpi/server/scpi_server.h"
#include "socket_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using dds::scpi::ScpiServer;
using dds::scpi::ServerLimits;
using scpi_test::Client;
using scpi_test::FakeInstrument;
using scpi_test::waitFor;

namespace {

struct ServerTest : testing::Test {
    FakeInstrument instrument;
    ServerLimits limits;
    std::unique_ptr<ScpiServer> server;

    void start() {
        server = std::make_unique<ScpiServer>(instrument, "1.0.0", limits);
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
    }
};

TEST_F(ServerTest, AnswersALineWithALine) {
    start();
    Client client(server->port());
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.ask("*IDN?"), "dds-panel,DDS generator,SN-42,1.0.0");
    // Messages split anywhere, several in one write, CR LF as terminator.
    client.write("*ID");
    client.write("N?\r\nSYST:ERR?\nSYST:");
    EXPECT_EQ(client.readLine(), "dds-panel,DDS generator,SN-42,1.0.0");
    EXPECT_EQ(client.readLine(), "0,\"No error\"");
    client.write("VERS?\n");
    EXPECT_EQ(client.readLine(), "1999.0");
}

TEST_F(ServerTest, RefusesClientsBeyondTheLimit) {
    limits.maxClients = 2;
    start();
    Client first(server->port()), second(server->port()), third(server->port());
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(second.connected());
    EXPECT_EQ(third.readLine(), "-200,\"Execution error;server busy: at most 2 clients\"");
    EXPECT_TRUE(third.droppedWithin(5000));
    EXPECT_EQ(first.ask("*OPC?"), "1");
    EXPECT_EQ(second.ask("*OPC?"), "1");
    // A place freed is a place offered again.
    first.close();
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 1; }));
    Client fourth(server->port());
    ASSERT_TRUE(fourth.connected());
    EXPECT_EQ(fourth.ask("*OPC?"), "1");
}

TEST_F(ServerTest, ALineTooLongIsRefusedAndTheClientKept) {
    limits.maxLine = 64;
    start();
    Client client(server->port());
    ASSERT_TRUE(client.connected());
    client.write("FREQ " + std::string(5000, '1') + "\n");
    EXPECT_EQ(client.ask("SYST:ERR?"),
              "-363,\"Input buffer overrun;line longer than 64 bytes, dropped\"");
    EXPECT_TRUE(instrument.submissions.empty());
    EXPECT_EQ(client.ask("SYST:ERR?"), "0,\"No error\"");
}

// A list as long as a sweep takes, in one line of its longest values, goes through; a line
// of list data beyond its own limit is refused, with that limit.
TEST_F(ServerTest, AWholeListGetsThroughInOneLine) {
    start();
    Client client(server->port());
    ASSERT_TRUE(client.connected());
    std::string list = "SOURCE:LIST:FREQUENCY ";
    for (int i = 0; i < 10'000; ++i)
        list += (i == 0 ? "" : ",") + std::string("199999999.999HZ");
    ASSERT_GT(list.size(), limits.maxLine);
    client.write(list + "\n");
    EXPECT_EQ(client.ask("LIST:POIN?"), "10000");
    EXPECT_EQ(client.ask("SYST:ERR?"), "0,\"No error\"");

    client.write("LIST:POW " + std::string(limits.maxListLine, '1') + "\n");
    EXPECT_EQ(client.ask("SYST:ERR?"), "-363,\"Input buffer overrun;line longer than " +
                                           std::to_string(limits.maxListLine) +
                                           " bytes, dropped\"");
}

TEST_F(ServerTest, AClientHoldingAnUnfinishedLineIsDropped) {
    limits.partialLineTimeout = 300ms;
    start();
    Client idle(server->port()), slow(server->port()), busy(server->port());
    ASSERT_TRUE(idle.connected());
    ASSERT_TRUE(slow.connected());
    ASSERT_TRUE(busy.connected());
    slow.write("FREQ 10M");
    // Lines that keep ending, each cut in two, are not an unfinished line.
    QElapsedTimer clock;
    clock.start();
    int answers = 0;
    while (clock.elapsed() < 1000) {
        busy.write("*OPC");
        waitFor([] { return false; }, 100);
        busy.write("?\n*OPC");
        waitFor([] { return false; }, 100);
        busy.write("?\n");
        answers += busy.readLine() == "1" ? 1 : 0;
        answers += busy.readLine() == "1" ? 1 : 0;
    }
    EXPECT_TRUE(slow.droppedWithin(2000));
    EXPECT_GE(answers, 6);
    EXPECT_EQ(busy.ask("*OPC?"), "1");
    EXPECT_EQ(idle.ask("*OPC?"), "1"); // no bytes at all is not an unfinished line
    EXPECT_TRUE(instrument.submissions.empty());
}

TEST_F(ServerTest, AClientGoneMidCommandKeepsItsCommandsAndTheOthersTheirs) {
    instrument.writesAtOnce = false;
    start();
    Client leaving(server->port()), staying(server->port());
    ASSERT_TRUE(leaving.connected());
    ASSERT_TRUE(staying.connected());
    leaving.write("FREQ 10MHZ;*OPC?;:POW 5\nFREQ 20MHZ\n");
    ASSERT_TRUE(waitFor([&] { return instrument.submissions.size() == 1; }));
    leaving.close();
    // What it sent is still run once its wait ends, with its answers going nowhere.
    waitFor([] { return false; }, 100);
    ASSERT_TRUE(waitFor([&] {
        instrument.writeAll();
        return server->clientCount() == 1;
    }));
    EXPECT_EQ(instrument.submissions.size(), 3U);
    staying.write("PRES1 1MHZ,0;*OPC?\n");
    ASSERT_TRUE(waitFor([&] { return !instrument.waiting.empty(); }));
    instrument.writeAll();
    EXPECT_EQ(staying.readLine(), "1");
    ASSERT_EQ(instrument.submissions.size(), 4U);
    EXPECT_EQ(instrument.submissions[3].page, dds::scpi::Page::Presets);
}

TEST_F(ServerTest, AClientThatSendsAndClosesAtOnceIsStillServed) {
    instrument.writesAtOnce = false;
    start();
    {
        Client client(server->port());
        ASSERT_TRUE(client.connected());
        client.write("FREQ 10MHZ;*WAI;:POW 5\nPRES1 1MHZ,0\nFREQ 1");
        client.leave();
    }
    ASSERT_TRUE(waitFor([&] { return instrument.submissions.size() == 1; }));
    ASSERT_TRUE(waitFor([&] {
        instrument.writeAll();
        return instrument.submissions.size() >= 3 && instrument.waiting.empty();
    }));
    EXPECT_TRUE(waitFor([&] { return server->clientCount() == 0; }));
    ASSERT_EQ(instrument.submissions.size(), 3U); // the unfinished line is not run
    EXPECT_EQ(instrument.submissions[2].page, dds::scpi::Page::Presets);
}

TEST_F(ServerTest, MessagesAfterAWaitRunInOrder) {
    instrument.writesAtOnce = false;
    start();
    Client client(server->port());
    ASSERT_TRUE(client.connected());
    client.write("FREQ 10MHZ;*WAI;:POW 5\nPRES1 1MHZ,0\n*OPC?\n");
    ASSERT_TRUE(waitFor([&] { return instrument.submissions.size() == 1; }));
    waitFor([] { return false; }, 100);
    EXPECT_EQ(instrument.submissions.size(), 1U);
    std::string answer;
    ASSERT_TRUE(waitFor([&] {
        instrument.writeAll();
        answer = client.readLine(0);
        return answer != "(none)";
    }));
    EXPECT_EQ(answer, "1");
    ASSERT_EQ(instrument.submissions.size(), 3U);
    EXPECT_EQ(instrument.submissions[1].page, dds::scpi::Page::Manual);
    EXPECT_EQ(instrument.submissions[2].page, dds::scpi::Page::Presets);
}

TEST_F(ServerTest, ResponsesNotReadAreThrownAway) {
    limits.maxUnsentResponses = 10;
    start();
    Client client(server->port());
    ASSERT_TRUE(client.connected());
    // The second answer comes while the first is still unsent.
    client.write("*IDN?\n*IDN?\n");
    EXPECT_EQ(client.readLine(), "dds-panel,DDS generator,SN-42,1.0.0");
    EXPECT_EQ(client.readLine(500), "(none)");
    EXPECT_EQ(client.ask("SYST:ERR?"), "-410,\"Query INTERRUPTED;responses not read\"");
}

// lxi-tools and shell scripts open a connection per command: what one connection caused is
// read by the next, and *CLS from any connection clears it for all.
TEST_F(ServerTest, OneErrorQueueForEveryConnection) {
    start();
    {
        Client oneShot(server->port());
        ASSERT_TRUE(oneShot.connected());
        oneShot.write("FREQ 500MHZ\n");
        oneShot.leave();
    }
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 0; }));
    Client next(server->port()), other(server->port());
    ASSERT_TRUE(next.connected());
    ASSERT_TRUE(other.connected());
    EXPECT_EQ(next.ask("SYST:ERR?"),
              "-222,\"Data out of range;frequency 500 MHz not in 1 to 200 MHz\"");
    EXPECT_EQ(next.ask("SYST:ERR?"), "0,\"No error\"");

    other.write("BOGUS\nFREQ 300MHZ\n");
    EXPECT_EQ(other.ask("*OPC?"), "1");
    EXPECT_EQ(next.ask("SYST:ERR:COUN?;*ESR?"), "2;48");
    next.write("FREQ 300MHZ\n");
    EXPECT_EQ(next.ask("*OPC?"), "1");
    EXPECT_EQ(other.ask("*CLS;*OPC?"), "1");
    EXPECT_EQ(next.ask("SYST:ERR:COUN?;*ESR?"), "0;0");
}

// --allow: a connection from an address outside the prefixes is closed at once, and said
// with the address; one inside is served.
TEST_F(ServerTest, AllowedClientsOnly) {
    struct Case {
        const char *allow;
        QHostAddress listenOn;
        bool served;
        QString peerSaid;
    };
    const QHostAddress v4(QHostAddress::LocalHost), v6(QHostAddress::LocalHostIPv6);
    const Case cases[] = {
        {"10.0.0.0/8", v4, false, "127.0.0.1"},
        {"127.0.0.0/8", v4, true, ""},
        {"192.168.10.0/24, 127.0.0.1", v4, true, ""},
        {"127.0.0.0/8", v6, false, "::1"},
        {"fd00::/8,::1", v6, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.allow);
        const auto allowed = dds::scpi::AllowedClients::parse(c.allow);
        ASSERT_TRUE(allowed) << qPrintable(allowed ? QString() : allowed.error());
        server = std::make_unique<ScpiServer>(instrument, "1.0.0", limits);
        server->setAllowedClients(*allowed);
        std::vector<QHostAddress> refused;
        QObject::connect(server.get(), &ScpiServer::clientRefused,
                         [&](const QHostAddress &peer) { refused.push_back(peer); });
        ASSERT_TRUE(server->listen(c.listenOn, 0)) << qPrintable(server->errorString());
        Client client(server->port(), c.listenOn);
        if (c.served) {
            ASSERT_TRUE(client.connected());
            EXPECT_EQ(client.ask("*OPC?"), "1");
            EXPECT_EQ(server->clientCount(), 1);
            EXPECT_TRUE(refused.empty());
        } else {
            EXPECT_TRUE(client.droppedWithin(5000));
            EXPECT_EQ(client.readLine(0), "(none)");
            ASSERT_EQ(refused.size(), 1U);
            EXPECT_EQ(dds::scpi::plainAddress(refused[0]).toString(), c.peerSaid);
            EXPECT_EQ(server->clientCount(), 0);
        }
    }
    EXPECT_TRUE(instrument.submissions.empty());
}

TEST_F(ServerTest, APortInUseIsAnError) {
    start();
    ScpiServer second(instrument, "1.0.0");
    EXPECT_FALSE(second.listen(QHostAddress::LocalHost, server->port()));
    EXPECT_FALSE(second.errorString().isEmpty());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
