// SPDX-License-Identifier: MIT
// --connect's pure parts: how its text reads, which local socket it names, and the status
// report a server's SYST:STAT? answer describes. The messages themselves are checked on the wire
// (process_test.cpp).

#include "cli/exit_codes.h"
#include "cli/remote_messages.h"
#include "cli/remote_session.h"
#include "cli/remote_target.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using dds::cli::BadInput;

// Feeds fixed texts and values to the --connect helpers and compares what comes back: a parsed
// target, status report bytes, an APPL message or an exit code. The first three tests walk tables
// in which each row holds an input and its expected result, or an input that must be refused, and
// a scoped trace names the failing row. The manual message test instead builds one change in
// steps, so its assignments must stay in order. The last test maps lists of server errors to exit
// codes.
struct TargetCase {
    const char *text;
    const char *host;
    quint16 port;
    // Host and port joined, with the port present even when the text left it out. An IPv6 host
    // gets brackets, so "::1" shows as "[::1]:5025" and its colons stay apart from the port's.
    const char *shown;
    // True where the text could as well be a serial: "benchpc" and "A1B2". A dot, a colon or the
    // name "localhost" rules that out in these rows.
    bool maybeSerial;
};

TEST(Connect, ReadsHostsAddressesAndSerials) {
    const TargetCase cases[] = {
        {"192.168.10.7", "192.168.10.7", 5025, "192.168.10.7:5025", false},
        {"bench.lab:6000", "bench.lab", 6000, "bench.lab:6000", false},
        {"[::1]:5026", "::1", 5026, "[::1]:5026", false},
        {"[fe80::1]", "fe80::1", 5025, "[fe80::1]:5025", false},
        {"::1", "::1", 5025, "[::1]:5025", false},
        {"localhost", "localhost", 5025, "localhost:5025", false},
        {"benchpc", "benchpc", 5025, "benchpc:5025", true},
        {"A1B2", "A1B2", 5025, "A1B2:5025", true},
    };
    for (const TargetCase &c : cases) {
        SCOPED_TRACE(c.text);
        const dds::cli::ConnectText read = dds::cli::readConnectText(QString::fromUtf8(c.text));
        EXPECT_EQ(read.target.host, c.host);
        EXPECT_EQ(read.target.port, c.port);
        EXPECT_EQ(read.target.shown, c.shown);
        EXPECT_EQ(read.maybeSerial, c.maybeSerial);
    }
}

TEST(Connect, RefusesWhatIsNoHostOrPort) {
    for (const char *text : {"host:", "host:0", "host:65536", "host:+5", "host:x", ":5025",
                             "[::1]x", "[::1]:", "[1.2.3.4]:5025", "[::1", "[]:5025", "a:b:c"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(dds::cli::readConnectText(QString::fromUtf8(text)), BadInput);
    }
}

// What a Manual change leaves out is KEEP, trailing ones dropped; numbers carry the unit the
// page field has, since a bare number is Hz in SCPI.
TEST(Connect, ManualMessageKeepsWhatIsLeftOut) {
    // One object is reused, so each expected message also contains what earlier steps set.
    dds::control::ManualChange change;
    change.frequency = "5.";
    change.unitItem = dds::control::UnitItemMHz;
    EXPECT_EQ(dds::cli::manualMessage(change), "APPL 5MHZ");
    change.clockSourceItem = dds::control::ExternalClock;
    EXPECT_EQ(dds::cli::manualMessage(change), "APPL 5MHZ,KEEP,EXT");
    // Filling the second position removes the KEEP that stood there. The number is also tidied:
    // "-.5" is sent as -0.5, as "5." was sent as 5.
    change.power = "-.5";
    change.unitItem = dds::control::UnitItemKHz;
    change.controlItem = dds::control::FrontPanelControl;
    EXPECT_EQ(dds::cli::manualMessage(change), "APPL 5KHZ,-0.5,EXT,PAN");
}

// Errors about the generator (none held, no status, a write that failed) are exit code 1
// whatever else was refused; a refused value or command is 2.
TEST(Connect, ServerErrorsAsExitCodes) {
    const dds::cli::RemoteTarget target{"127.0.0.1", 5025, "127.0.0.1:5025", {}, {}, {}};
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{}, dds::cli::ExitOk},
        {{"-222,\"Data out of range;frequency 250 MHz not in 1 to 200 MHz\""},
         dds::cli::ExitBadInput},
        {{"-221,\"Settings conflict;front-panel control\""}, dds::cli::ExitBadInput},
        {{"-113,\"Undefined header;APPL\""}, dds::cli::ExitBadInput},
        {{"-241,\"Hardware missing;no generator held\""}, dds::cli::ExitNoGenerator},
        {{"-230,\"Data corrupt or stale;no status report yet\""}, dds::cli::ExitNoGenerator},
        {{"-240,\"Hardware error\""}, dds::cli::ExitNoGenerator},
        {{"-222,\"Data out of range\"", "-241,\"Hardware missing\""}, dds::cli::ExitNoGenerator},
    };
    for (const auto &[errors, exitCode] : cases) {
        SCOPED_TRACE(errors.empty() ? "none" : errors.front());
        EXPECT_EQ(dds::cli::reportServerErrors(QStringLiteral("set"), target, errors), exitCode);
    }
}

// --connect local and --connect SERIAL find this user's servers by their sockets: the one
// there, or a refusal that names them all.
TEST(Connect, LocalServersByTheirSockets) {
    QTemporaryDir runtime;
    const QByteArray kept = qgetenv("XDG_RUNTIME_DIR");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString folder = runtime.filePath("dds-panel");
    const auto socketAt = [&](const char *name) {
        const QByteArray path = QFile::encodeName(folder + "/" + name);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.constData());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    };

    dds::cli::RemoteTarget none = dds::cli::remoteTarget("local");
    EXPECT_TRUE(none.refusal.contains("no SCPI server of this user runs here"))
        << qPrintable(none.refusal);
    socketAt("scpi-A1B2.sock");
    const dds::cli::RemoteTarget one = dds::cli::remoteTarget("local");
    EXPECT_EQ(one.localPath, folder + "/scpi-A1B2.sock");
    EXPECT_EQ(one.shown, "local (" + folder + "/scpi-A1B2.sock)");
    EXPECT_TRUE(one.refusal.isEmpty());
    socketAt("scpi-C3.sock");
    const dds::cli::RemoteTarget two = dds::cli::remoteTarget("local");
    EXPECT_TRUE(two.localPath.isEmpty());
    EXPECT_EQ(two.refusal, "cannot connect to local: 2 servers run here (A1B2, C3); name one "
                           "with --connect SERIAL");
    const dds::cli::RemoteTarget bySerial = dds::cli::remoteTarget("C3");
    EXPECT_EQ(bySerial.localPath, folder + "/scpi-C3.sock");
    EXPECT_EQ(bySerial.shown, "C3 (" + folder + "/scpi-C3.sock)");
    // A host is a host, whatever sockets there are.
    EXPECT_TRUE(dds::cli::remoteTarget("127.0.0.1:5025").localPath.isEmpty());

    if (wasSet)
        qputenv("XDG_RUNTIME_DIR", kept);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
