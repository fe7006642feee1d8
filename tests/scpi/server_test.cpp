// SPDX-License-Identifier: MIT
// The server on real loopback sockets and on its local socket: limits, refusals, and
// clients that misbehave, the same over both.

#include "fake_instrument.h"
#include "scpi/server/scpi_server.h"
#include "socket_client.h"

#include "scpi/server/local_socket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using dds::scpi::ScpiServer;
using dds::scpi::ServerLimits;
using scpi_test::Client;
using scpi_test::Endpoint;
using scpi_test::FakeInstrument;
using scpi_test::waitFor;

namespace {

// instrument and limits stand before server and are destroyed after it. A test changes limits
// before it calls start(), as they are handed over when the server is made.
struct ServerTest : testing::Test {
    FakeInstrument instrument;
    ServerLimits limits;
    std::unique_ptr<ScpiServer> server;
    QTemporaryDir folder;

    // Port 0 lets the system pick a free port, so tests can run side by side; server->port() tells
    // which one it was.
    void start() {
        server = std::make_unique<ScpiServer>(instrument, "1.0.0", limits);
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
    }
    QString socketPath() const { return folder.filePath(QStringLiteral("scpi.sock")); }
};

enum class Transport { Tcp, Local };

// Every SCPI behaviour of a connection, over TCP and over the local socket.
struct EveryTransport : ServerTest, testing::WithParamInterface<Transport> {
    // Hides the base's start() without being virtual, so the tests get this one by being of this
    // class. TCP listens in both runs, and the local socket is added for the second.
    void start() {
        ServerTest::start();
        if (GetParam() == Transport::Local) {
            const auto served = server->listenLocal(socketPath());
            ASSERT_TRUE(served) << qPrintable(served ? QString() : served.error());
        }
    }
    // To be called after start(), because the TCP port is not known before.
    Endpoint at() const {
        return GetParam() == Transport::Local ? Endpoint{0, socketPath()}
                                              : Endpoint{server->port(), {}};
    }
};

// The empty first argument leaves out the prefix, so a test is called
// EveryTransport.AnswersALineWithALine/Tcp.
INSTANTIATE_TEST_SUITE_P(, EveryTransport, testing::Values(Transport::Tcp, Transport::Local),
                         [](const testing::TestParamInfo<Transport> &info) {
                             return info.param == Transport::Tcp ? "Tcp" : "LocalSocket";
                         });

TEST_P(EveryTransport, AnswersALineWithALine) {
    start();
    Client client(at());
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.ask("*IDN?"), "dds-panel,DDS generator,SN-42,1.0.0");
    // Messages split anywhere, several in one write, CR LF as terminator.
    client.write("*ID");
    // With the "*ID" before it, this ends one message, holds a second whole one and begins a
    // third. The two answers must come in that order, while "SYST:" has to wait for its end.
    client.write("N?\r\nSYST:ERR?\nSYST:");
    EXPECT_EQ(client.readLine(), "dds-panel,DDS generator,SN-42,1.0.0");
    EXPECT_EQ(client.readLine(), "0,\"No error\"");
    // Ends the "SYST:" left over from the last write; 1999.0 comes only if the server put the two
    // pieces together.
    client.write("VERS?\n");
    EXPECT_EQ(client.readLine(), "1999.0");
}

TEST_P(EveryTransport, RefusesClientsBeyondTheLimit) {
    limits.maxClients = 2;
    start();
    // The three connect in the order written, so it is the third that finds both places taken.
    Client first(at()), second(at()), third(at());
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(second.connected());
    // The refused client has asked nothing: the line is sent to it unasked, and then the
    // connection is closed.
    EXPECT_EQ(third.readLine(), "-200,\"Execution error;server busy: at most 2 clients\"");
    EXPECT_TRUE(third.droppedWithin(5000));
    EXPECT_EQ(first.ask("*OPC?"), "1");
    EXPECT_EQ(second.ask("*OPC?"), "1");
    // A place freed is a place offered again.
    first.close();
    // The server learns of the close a little later. Without the wait the fourth client could
    // still find two places taken and be refused.
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 1; }));
    Client fourth(at());
    ASSERT_TRUE(fourth.connected());
    EXPECT_EQ(fourth.ask("*OPC?"), "1");
}

TEST_P(EveryTransport, ALineTooLongIsRefusedAndTheClientKept) {
    limits.maxLine = 64;
    start();
    Client client(at());
    ASSERT_TRUE(client.connected());
    // 5005 bytes before the line end, far over the 64 allowed. The digits would be a FREQ command
    // if any of the line were run.
    client.write("FREQ " + std::string(5000, '1') + "\n");
    EXPECT_EQ(client.ask("SYST:ERR?"),
              "-363,\"Input buffer overrun;line longer than 64 bytes, dropped\"");
    EXPECT_TRUE(instrument.submissions.empty());
    // One line too long makes one error, however many pieces it came in, and its tail is not read
    // as a new command.
    EXPECT_EQ(client.ask("SYST:ERR?"), "0,\"No error\"");
}

// A list as long as a sweep takes, in one line of its longest values, goes through; a line
// of list data beyond its own limit is refused, with that limit.
TEST_P(EveryTransport, AWholeListGetsThroughInOneLine) {
    start();
    Client client(at());
    ASSERT_TRUE(client.connected());
    // The long header and 10,000 values of 15 characters, with 9,999 commas between them, make
    // 160,021 bytes.
    std::string list = "SOURCE:LIST:FREQUENCY ";
    for (int i = 0; i < 10'000; ++i)
        list += (i == 0 ? "" : ",") + std::string("199999999.999HZ");
    // Makes sure that the list is beyond the limit for other lines; if that limit grew past it,
    // the test would pass without showing anything.
    ASSERT_GT(list.size(), limits.maxLine);
    client.write(list + "\n");
    EXPECT_EQ(client.ask("LIST:POIN?"), "10000");
    EXPECT_EQ(client.ask("SYST:ERR?"), "0,\"No error\"");

    // The header's 9 bytes come on top of maxListLine digits, so the line is just over the limit
    // for lists.
    client.write("LIST:POW " + std::string(limits.maxListLine, '1') + "\n");
    EXPECT_EQ(client.ask("SYST:ERR?"), "-363,\"Input buffer overrun;line longer than " +
                                           std::to_string(limits.maxListLine) +
                                           " bytes, dropped\"");
}

TEST_P(EveryTransport, AClientHoldingAnUnfinishedLineIsDropped) {
    limits.partialLineTimeout = 300ms;
    start();
    // One client sends nothing, one never ends its line, and one is always in the middle of a line
    // but keeps ending them.
    Client idle(at()), slow(at()), busy(at());
    ASSERT_TRUE(idle.connected());
    ASSERT_TRUE(slow.connected());
    ASSERT_TRUE(busy.connected());
    slow.write("FREQ 10M");
    // Lines that keep ending, each cut in two, are not an unfinished line.
    QElapsedTimer clock;
    clock.start();
    int answers = 0;
    // The loop runs for more than three of the 300 ms timeouts, so a timer not started afresh for
    // each line would drop the busy client.
    while (clock.elapsed() < 1000) {
        busy.write("*OPC");
        waitFor([] { return false; }, 100);
        // Ends one line and begins the next in the same write, so the server's buffer is hardly
        // ever empty between the two.
        busy.write("?\n*OPC");
        waitFor([] { return false; }, 100);
        busy.write("?\n");
        answers += busy.readLine() == "1" ? 1 : 0;
        answers += busy.readLine() == "1" ? 1 : 0;
    }
    EXPECT_TRUE(slow.droppedWithin(2000));
    // Each round can add two answers, so 6 is what three full rounds give; a slow machine may do
    // no more.
    EXPECT_GE(answers, 6);
    EXPECT_EQ(busy.ask("*OPC?"), "1");
    EXPECT_EQ(idle.ask("*OPC?"), "1"); // no bytes at all is not an unfinished line
    EXPECT_TRUE(instrument.submissions.empty());
}

TEST_P(EveryTransport, AClientGoneMidCommandKeepsItsCommandsAndTheOthersTheirs) {
    // Submissions now stay waiting in the fake until writeAll(), which is what makes *OPC? and
    // *WAI wait.
    instrument.writesAtOnce = false;
    start();
    Client leaving(at()), staying(at());
    ASSERT_TRUE(leaving.connected());
    ASSERT_TRUE(staying.connected());
    leaving.write("FREQ 10MHZ;*OPC?;:POW 5\nFREQ 20MHZ\n");
    // Seen before the client closes, so it is certain that it leaves in the middle of its *OPC?
    // and not before its first command was read.
    ASSERT_TRUE(waitFor([&] { return instrument.submissions.size() == 1; }));
    leaving.close();
    // What it sent is still run once its wait ends, with its answers going nowhere.
    waitFor([] { return false; }, 100);
    // Writing once would not do: POW 5 and FREQ 20MHZ are submitted only after the first command
    // is written, and then wait themselves. So each look writes what has come since the last.
    ASSERT_TRUE(waitFor([&] {
        instrument.writeAll();
        return server->clientCount() == 1;
    }));
    // FREQ 10MHZ, POW 5 and FREQ 20MHZ; the next submission, at index 3, is the other client's.
    EXPECT_EQ(instrument.submissions.size(), 3U);
    staying.write("PRES1 1MHZ,0;*OPC?\n");
    ASSERT_TRUE(waitFor([&] { return !instrument.waiting.empty(); }));
    instrument.writeAll();
    EXPECT_EQ(staying.readLine(), "1");
    ASSERT_EQ(instrument.submissions.size(), 4U);
    EXPECT_EQ(instrument.submissions[3].page, dds::scpi::Page::Presets);
}

TEST_P(EveryTransport, AClientThatSendsAndClosesAtOnceIsStillServed) {
    instrument.writesAtOnce = false;
    start();
    {
        Client client(at());
        ASSERT_TRUE(client.connected());
        // Two whole lines and a third without its end. The *WAI holds back everything after the
        // first command, so most of the work is left when the client has gone.
        client.write("FREQ 10MHZ;*WAI;:POW 5\nPRES1 1MHZ,0\nFREQ 1");
        client.leave();
    }
    ASSERT_TRUE(waitFor([&] { return instrument.submissions.size() == 1; }));
    ASSERT_TRUE(waitFor([&] {
        instrument.writeAll();
        return instrument.submissions.size() >= 3 && instrument.waiting.empty();
    }));
    // Only when the connection is gone can nothing more come from it, so the exact count is taken
    // after this.
    EXPECT_TRUE(waitFor([&] { return server->clientCount() == 0; }));
    ASSERT_EQ(instrument.submissions.size(), 3U); // the unfinished line is not run
    // FREQ belongs to the Manual page, so Presets in the last place also tells that "FREQ 1" was
    // not run.
    EXPECT_EQ(instrument.submissions[2].page, dds::scpi::Page::Presets);
}

TEST_P(EveryTransport, MessagesAfterAWaitRunInOrder) {
    instrument.writesAtOnce = false;
    start();
    Client client(at());
    ASSERT_TRUE(client.connected());
    client.write("FREQ 10MHZ;*WAI;:POW 5\nPRES1 1MHZ,0\n*OPC?\n");
    ASSERT_TRUE(waitFor([&] { return instrument.submissions.size() == 1; }));
    // A pause whose condition never holds. It gives the server time to run POW or PRES1 too early,
    // which the next check would see.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(instrument.submissions.size(), 1U);
    std::string answer;
    ASSERT_TRUE(waitFor([&] {
        instrument.writeAll();
        // With no time to wait, readLine gives "(none)" at once when there is no line yet, and the
        // loop goes on writing. The answer is kept outside, as a line can be read only once.
        answer = client.readLine(0);
        return answer != "(none)";
    }));
    EXPECT_EQ(answer, "1");
    ASSERT_EQ(instrument.submissions.size(), 3U);
    EXPECT_EQ(instrument.submissions[1].page, dds::scpi::Page::Manual);
    EXPECT_EQ(instrument.submissions[2].page, dds::scpi::Page::Presets);
}

TEST_P(EveryTransport, ResponsesNotReadAreThrownAway) {
    // The first answer is 35 characters, longer than this limit, and still gets through; it is the
    // second, coming on top of it, that is dropped.
    limits.maxUnsentResponses = 10;
    start();
    Client client(at());
    ASSERT_TRUE(client.connected());
    // The second answer comes while the first is still unsent.
    client.write("*IDN?\n*IDN?\n");
    EXPECT_EQ(client.readLine(), "dds-panel,DDS generator,SN-42,1.0.0");
    EXPECT_EQ(client.readLine(500), "(none)");
    // The loss is told as an error, and the client stays connected to read it.
    EXPECT_EQ(client.ask("SYST:ERR?"), "-410,\"Query INTERRUPTED;responses not read\"");
}

// lxi-tools and shell scripts open a connection per command: what one connection caused is
// read by the next, and *CLS from any connection clears it for all.
TEST_P(EveryTransport, OneErrorQueueForEveryConnection) {
    start();
    {
        Client oneShot(at());
        ASSERT_TRUE(oneShot.connected());
        oneShot.write("FREQ 500MHZ\n");
        oneShot.leave();
    }
    // With the connection gone its line has been dealt with, so the next client cannot ask before
    // the error is there.
    ASSERT_TRUE(waitFor([&] { return server->clientCount() == 0; }));
    Client next(at()), other(at());
    ASSERT_TRUE(next.connected());
    ASSERT_TRUE(other.connected());
    EXPECT_EQ(next.ask("SYST:ERR?"),
              "-222,\"Data out of range;frequency 500 MHz not in 1 to 200 MHz\"");
    // Reading an error takes it out of the queue.
    EXPECT_EQ(next.ask("SYST:ERR?"), "0,\"No error\"");

    other.write("BOGUS\nFREQ 300MHZ\n");
    // Lines of one connection run in order, so this answer tells that both bad lines are done
    // before the other connection counts them.
    EXPECT_EQ(other.ask("*OPC?"), "1");
    // 48 is 32 for the command error from BOGUS and 16 for the execution error from the frequency
    // out of range. Reading *ESR? also clears it.
    EXPECT_EQ(next.ask("SYST:ERR:COUN?;*ESR?"), "2;48");
    // A fresh error, as *ESR? has just been emptied: without it the zeros below would not show
    // what *CLS did.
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
    // Entries are parted by commas with or without a space, and an address without a length stands
    // for itself alone. An IPv4 prefix does not let in the IPv6 loopback.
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
        // Set before listen(), so that there is no moment in which a client is taken without the
        // check.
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
            // No line is sent here, unlike the refusal for too many clients, which says why.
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
    // The port the first server was given by the system, so it is surely in use.
    EXPECT_FALSE(second.listen(QHostAddress::LocalHost, server->port()));
    EXPECT_FALSE(second.errorString().isEmpty());
}

// The local socket: for this user (mode 0600), a socket left by a server gone replaced, a
// live server's not taken, and the file gone with the server.
TEST_F(ServerTest, TheLocalSocketIsTheUsersAndOneServersOnly) {
    const QByteArray path = QFile::encodeName(socketPath());
    // As a server killed leaves it: bound, never unlinked, nobody listening.
    {
        const int dead = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.constData());
        // bind() makes the file and closing the descriptor does not remove it, which leaves just
        // the path that a new server must be able to take over.
        ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(dead);
    }
    // Without the old file in place the next steps would only test a first start.
    ASSERT_TRUE(QFile::exists(socketPath()));
    start();
    const auto served = server->listenLocal(socketPath());
    ASSERT_TRUE(served) << qPrintable(served ? QString() : served.error());
    EXPECT_EQ(server->localPath(), socketPath());
    struct stat info {};
    ASSERT_EQ(stat(path.constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask takes in the set-id and sticky bits too, so the mode has to be 0600 and nothing
    // more.
    EXPECT_EQ(info.st_mode & 07777, 0600U);
    EXPECT_EQ(info.st_uid, geteuid());

    ScpiServer second(instrument, "1.0.0");
    const auto stolen = second.listenLocal(socketPath());
    ASSERT_FALSE(stolen);
    EXPECT_TRUE(stolen.error().contains(QStringLiteral("another server is serving on")))
        << qPrintable(stolen.error());
    // Asked after the second server's try, to show that it neither removed nor replaced the live
    // socket.
    Client client(Endpoint{0, socketPath()});
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.ask("*IDN?"), "dds-panel,DDS generator,SN-42,1.0.0");
    client.close();

    // Destroying the server is what removes the file; there is no separate call for it.
    server.reset();
    EXPECT_FALSE(QFile::exists(socketPath()));
}

TEST(LocalSocket, PeerUidAndNames) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends of the pair belong to this process, so the peer's user is our own.
    EXPECT_EQ(dds::scpi::peerUid(pair[0]), geteuid());
    ::close(pair[0]);
    ::close(pair[1]);
    // A descriptor that cannot be asked gives no value, which a caller can tell from every real
    // user id, 0 included.
    EXPECT_EQ(dds::scpi::peerUid(-1), std::nullopt);

    EXPECT_EQ(dds::scpi::localSocketName("SIM-0001"), "scpi-SIM-0001.sock");
    // The slash and the space both become '_', so a serial cannot name a path outside the folder.
    // The way back is lost: the name reads as "a_b_c".
    EXPECT_EQ(dds::scpi::localSocketName("a/b c"), "scpi-a_b_c.sock");
    EXPECT_EQ(dds::scpi::localSocketName(""), "scpi.sock");
    EXPECT_EQ(dds::scpi::serialOfSocketName("scpi-SIM-0001.sock"), "SIM-0001");
    // An empty text is a socket without a serial, while no value means that the name is not a
    // socket's at all, as with the lock file below.
    EXPECT_EQ(dds::scpi::serialOfSocketName("scpi.sock"), "");
    EXPECT_EQ(dds::scpi::serialOfSocketName("serial-SIM-0001.lock"), std::nullopt);
    EXPECT_EQ(dds::scpi::serialOfSocketName("scpi-.sock"), std::nullopt);
}

// The folder: made 0700; refused when unset, or when others may enter it or it is not a
// folder.
TEST(LocalSocket, TheFolderIsTheUsersAndClosed) {
    QTemporaryDir runtime;
    const QByteArray kept = qgetenv("XDG_RUNTIME_DIR");
    // Kept apart from the value, so that a variable that was set but empty is not left unset at
    // the end.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const auto made = dds::scpi::localSocketFolder();
    ASSERT_TRUE(made) << qPrintable(made ? QString() : made.error());
    EXPECT_EQ(*made, runtime.filePath("dds-panel"));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(*made).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700U);

    // Opens the folder that was just made. The next call has to refuse it with its mode and not
    // quietly close it again.
    ASSERT_EQ(chmod(QFile::encodeName(*made).constData(), 0755), 0);
    const auto open = dds::scpi::localSocketFolder();
    ASSERT_FALSE(open);
    EXPECT_TRUE(open.error().contains("closed to others (chmod 700)")) << qPrintable(open.error());
    EXPECT_TRUE(open.error().contains("mode 0755")) << qPrintable(open.error());

    // A relative path is treated like no path at all, down to the message, as it would depend on
    // the directory the program was started in.
    qputenv("XDG_RUNTIME_DIR", "relative/path");
    const auto relative = dds::scpi::localSocketFolder();
    ASSERT_FALSE(relative);
    EXPECT_TRUE(relative.error().contains("XDG_RUNTIME_DIR is unset"));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(dds::scpi::localSocketFolder());
    if (wasSet)
        qputenv("XDG_RUNTIME_DIR", kept);
}

// A connection from another user id is closed at accept and said, even with the modes
// loosened so that the kernel lets it through. Another user needs root (as CI runs).
TEST_F(ServerTest, AnotherUserIsRefusedAtTheLocalSocket) {
    if (geteuid() != 0)
        GTEST_SKIP() << "connecting as another user needs root; the process test "
                        "tests/scpi/local_socket_test.py runs it through sudo";
    start();
    ASSERT_TRUE(server->listenLocal(socketPath()));
    std::vector<qint64> refused;
    QObject::connect(server.get(), &ScpiServer::localClientRefused,
                     [&](qint64 uid) { refused.push_back(uid); });
    // Made before the fork, so that the child only has to read the bytes.
    const QByteArray path = QFile::encodeName(socketPath());
    // 0711 lets others pass through the folder and 0666 lets them connect to the socket, so it is
    // the server's own check that has to refuse.
    ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 0711), 0);
    ASSERT_EQ(chmod(path.constData(), 0666), 0);
    constexpr uid_t Nobody = 65534;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only raw system calls here: the parent's threads (and a sanitizer's bookkeeping
        // of them) are not in the child.
        alarm(10);
        // The group goes first: once the user id is no longer root's, the group could not be
        // changed.
        if (syscall(SYS_setgid, Nobody) != 0 || syscall(SYS_setuid, Nobody) != 0)
            _exit(3);
        const auto fd = static_cast<int>(syscall(SYS_socket, AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts as zeros and at most one byte less than its size is copied, so the
        // path stays ended by a NUL.
        std::memcpy(address.sun_path, path.constData(),
                    std::min(sizeof address.sun_path - 1, static_cast<std::size_t>(path.size())));
        if (syscall(SYS_connect, fd, &address, sizeof address) != 0)
            _exit(2);
        const char query[] = "*IDN?\n";
        // The server may have closed already: no SIGPIPE for that.
        syscall(SYS_sendto, fd, query, sizeof query - 1, MSG_NOSIGNAL, nullptr, 0);
        char answer[64];
        // An end of file or an error on reading means that the server closed without an answer,
        // the good result, 0. _exit leaves out the exit handlers and buffers copied from the
        // parent.
        _exit(syscall(SYS_read, fd, answer, sizeof answer) > 0 ? 1 : 0);
    }
    EXPECT_TRUE(waitFor([&] { return !refused.empty(); }));
    int status = 0;
    // Asked without blocking, because the server lives in this process and must go on working
    // while the child finishes.
    ASSERT_TRUE(waitFor([&] { return waitpid(child, &status, WNOHANG) == child; }));
    // A child ended by its alarm did not exit by itself and fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: not connected, 3: no setuid";
    ASSERT_EQ(refused.size(), 1U);
    EXPECT_EQ(refused[0], static_cast<qint64>(Nobody));
    EXPECT_EQ(server->clientCount(), 0);
    EXPECT_TRUE(instrument.submissions.empty());
    EXPECT_EQ(dds::scpi::localRefusedNotice(Nobody),
              "refused a client at the local socket: user id 65534 is not this server's user");
}

} // namespace

// The tests have their own main because Qt's sockets and events need an application object, which
// must live until the last test is done.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
