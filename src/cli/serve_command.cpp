// SPDX-License-Identifier: MIT
#include "cli/serve_command.h"

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_notifier.h"
#include "cli/local_link.h"
#include "cli/output.h"
#include "scpi/server/generator_instrument.h"
#include "scpi/server/listen_options.h"
#include "scpi/server/local_socket.h"
#include "scpi/server/scpi_server.h"
#include "scpi/server/server_announcement.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <charconv>
#include <chrono>
#include <memory>

namespace dds::cli {

namespace {

// Serves one generator to SCPI clients until Ctrl-C. The typed options are checked first and bad
// ones thrown as BadInput, so a wrong command line never takes the generator. runServe then takes
// the generator, puts an instrument and a server over it, opens TCP and the local socket, and
// hands control to the Qt event loop. The instrument, server and announcement all refer to that
// one generator, so it is declared before them and outlives them. After the loop they are taken
// down in a fixed order before the last writes are waited for.
const QString PortOption = QStringLiteral("port");
const QString ListenOption = QStringLiteral("listen");
const QString AllowOption = QStringLiteral("allow");
const QString NoAnnounceOption = QStringLiteral("no-announce");
const QString NoTcpOption = QStringLiteral("no-tcp");

// The whole text must be one decimal number: from_chars takes no sign or leading space, and `stop
// != end` catches a tail. So "5025" gives 5025, "5025x" stops early, "-1" fails to parse, and
// "70000" parses but exceeds 65535. The range is checked before the cast, which would otherwise
// wrap 70000 to 4464. 0 is accepted and lets the system pick a free port.
quint16 portOf(const std::optional<std::string> &typed) {
    if (!typed)
        return scpi::DefaultPort;
    unsigned value = 0;
    const char *end = typed->data() + typed->size();
    const auto [stop, ec] = std::from_chars(typed->data(), end, value);
    if (typed->empty() || ec != std::errc{} || stop != end || value > 65535)
        throw BadInput("port '" + *typed + "' is not a port number (allowed: 0 to 65535)");
    return static_cast<quint16>(value);
}

// Without --listen the server stays on the IPv4 loopback address, so reaching it from another
// machine has to be asked for.
QHostAddress addressOf(const std::optional<std::string> &typed) {
    if (!typed)
        return QHostAddress(QHostAddress::LocalHost);
    const auto address = scpi::listenAddress(QString::fromStdString(*typed));
    if (!address)
        throw BadInput(address.error().toStdString());
    return *address;
}

scpi::AllowedClients allowedOf(const std::optional<std::string> &typed) {
    if (!typed)
        return {};
    auto allowed = scpi::allowedClients(QString::fromStdString(*typed));
    if (!allowed)
        throw BadInput(allowed.error().toStdString());
    return *allowed;
}

// Why the local socket is not served; `beside`: TCP may be served without it (no runtime
// folder in this session, or another server of this generator on it), else the folder is
// not safe and nothing is served.
struct NoLocalSocket {
    // Printed as it is when nothing can be served, or followed by "; serving TCP only" when TCP
    // goes on alone, so it must read well both ways.
    QString why;
    bool beside = false;
};

// The two failures differ in `beside`. A refused folder counts as harmless only when no runtime
// folder is set at all; if one is set and still refused, `beside` is false and the caller stops. A
// failed listenLocal sets it to true. On success the path is returned for the message to the user.
dds::Result<QString, NoLocalSocket> localSocket(scpi::ScpiServer &server, const QString &serial) {
    const auto folder = scpi::localSocketFolder();
    if (!folder)
        return dds::Refused{NoLocalSocket{folder.error(), !scpi::runtimeFolderSet()}};
    const QString path = *folder + "/" + scpi::localSocketName(serial);
    if (const auto served = server.listenLocal(path); !served)
        return dds::Refused{NoLocalSocket{"no local socket: " + served.error(), true}};
    return path;
}

// The SCPI server on TCP and the local socket until Ctrl-C, over the generator. When the generator
// is lost the server goes on without one (commands that need it answer "Hardware missing") until it
// is taken again; a running sweep keeps running, as the window's does.
int runServe(const Invocation &invocation) {
    const quint16 port = portOf(invocation.value(PortOption));
    const QHostAddress address = addressOf(invocation.value(ListenOption));
    const scpi::AllowedClients allowed = allowedOf(invocation.value(AllowOption));
    const bool tcp = !invocation.parser.isSet(NoTcpOption);
    if (!tcp) {
        // These three options mean nothing without TCP, so they are refused rather than silently
        // ignored. Their values were parsed above, so a malformed port is reported before this
        // conflict. --no-announce is accepted here, as nothing is announced without TCP anyway.
        for (const QString &option : {PortOption, ListenOption, AllowOption})
            if (invocation.parser.isSet(option))
                throw BadInput("--" + option.toStdString() + " goes with TCP, not --no-tcp");
    }

    auto taken = takeGenerator(invocation);
    if (!taken)
        return taken.error().exitCode;
    const std::unique_ptr<generator::Generator> generator = std::move(*taken);

    sayWhenLostAndFound(*generator);
    scpi::GeneratorInstrument instrument(*generator);
    // Ctrl-C is a clean stop from the moment a client may know the port.
    InterruptNotifier interrupt;
    QObject::connect(&interrupt, &InterruptNotifier::interrupted,
                     [] { QCoreApplication::exit(ExitOk); });
    // Held by pointer so that it can be destroyed by hand after the event loop, ahead of the
    // generator's last work.
    auto server = std::make_unique<scpi::ScpiServer>(
        instrument, QCoreApplication::applicationVersion().toStdString());
    server->setAllowedClients(allowed);
    QObject::connect(server.get(), &scpi::ScpiServer::clientRefused,
                     [](const QHostAddress &peer) { complain(scpi::refusedNotice(peer)); });
    QObject::connect(server.get(), &scpi::ScpiServer::localClientRefused, [](qint64 uid) {
        // A negative number in the signal stands for an unknown user. It must become nullopt
        // before the cast, since uid_t is unsigned and -1 would turn into a huge user number.
        complain(scpi::localRefusedNotice(uid < 0 ? std::nullopt
                                                  : std::optional<uid_t>(static_cast<uid_t>(uid))));
    });
    // With --no-tcp the left side is false and listen is not called at all.
    if (tcp && !server->listen(address, port)) {
        complain(QStringLiteral("cannot listen on %1 port %2: %3")
                     .arg(address.toString())
                     .arg(port)
                     .arg(server->errorString()));
        return ExitBadInput;
    }
    // The socket for this user beside TCP; alone with --no-tcp, where it must be had.
    const auto local = localSocket(*server, generator->serialNumber());
    // With --no-tcp the socket is the only way in, so any failure ends the command. With TCP only
    // a failure with `beside` false does. For example, an unset runtime folder lets TCP go on but
    // ends a --no-tcp run. TCP may already be listening here; returning destroys the server.
    if (!local && (!tcp || !local.error().beside)) {
        complain(local.error().why);
        return ExitBadInput;
    }
    if (tcp) {
        // The port is read back from the server, not taken from the option: with --port 0 only the
        // server knows which one it got.
        complain(QStringLiteral("SCPI server on %1 port %2 for generator %3; Ctrl-C ends it")
                     .arg(address.toString())
                     .arg(server->port())
                     .arg(generator->name()));
        if (const auto notice = scpi::reachNotice(address, server->port(), allowed))
            complain(*notice);
        complain(local ? QStringLiteral("and on %1 for this user only").arg(*local)
                       : local.error().why + QStringLiteral("; serving TCP only"));
    } else {
        complain(QStringLiteral("SCPI server on %1 for this user only, generator %2; Ctrl-C "
                                "ends it")
                     .arg(*local, generator->name()));
    }

    // Stays null with --no-tcp or --no-announce. It is made only after listen has succeeded,
    // because it needs the real port.
    std::unique_ptr<scpi::ServerAnnouncement> announcement;
    if (tcp && !invocation.parser.isSet(NoAnnounceOption))
        announcement = std::make_unique<scpi::ServerAnnouncement>(*generator, address,
                                                                  server->port(), complain);

    QCoreApplication::exec();
    // No client after the stop, no point; what the clients sent is still written.
    announcement.reset();
    // The server goes before stopSweep, otherwise a client could start another sweep between the
    // stop and the final wait.
    server.reset();
    generator->stopSweep();
    // The exit code comes from this wait, not from the value given to QCoreApplication::exit,
    // which exec returned and nobody kept.
    return finishWhenWritten(*generator);
}

} // namespace

void sayWhenLostAndFound(generator::Generator &generator) {
    // The last state told is shared with the lambda, which lives on after this function returns.
    // It starts from the present state, so only a real change is reported: from connected, the
    // signals true, false, false, true print nothing, "removed", nothing, "is back". The generator
    // is also the connection's context object, so the connection ends with it and the captured
    // reference cannot dangle.
    auto held = std::make_shared<bool>(generator.isConnected());
    QObject::connect(
        &generator, &generator::Generator::connectionChanged, &generator,
        [&generator, held](bool connected) {
            if (connected == *held)
                return;
            *held = connected;
            if (connected)
                complain(QStringLiteral("generator %1 is back").arg(generator.name()));
            else
                complain(QStringLiteral("the generator was removed; waiting for it to come back"));
        });
}

CommandSpec serveCommand() {
    // The figures in the help text are read from a default ServerLimits, so they follow a change
    // there. QString::arg fills the lowest marker left, not the next in the text: the calls must
    // stay in the order clients, line, seconds, list line, although %4 is written before %3.
    const scpi::ServerLimits limits;
    return {
        QStringLiteral("serve"),
        QStringLiteral("Serve SCPI over TCP and a Unix socket for remote control (PyVISA, "
                       "LabVIEW, nc, dds-ctl --connect)."),
        QStringLiteral(
            "Runs a SCPI server on a raw TCP socket until Ctrl-C: one command line per message, "
            "terminated by a newline, as PyVISA's TCPIP::HOST::PORT::SOCKET resource speaks it. "
            "The commands are those of the SCPI reference, docs/scpi.md (*IDN?, FREQ, POW, "
            "SYST:ERR?, ...). "
            "It listens on the loopback address only unless --listen names another; --allow "
            "keeps it to clients from some addresses. Beside TCP it serves a Unix socket for "
            "this user only, $XDG_RUNTIME_DIR/dds-panel/scpi-SERIAL.sock (dds-ctl --connect "
            "local); --no-tcp serves that socket alone. At most "
            "%1 clients at once; a line may be %2 bytes long (a line of LIST data %4); a client "
            "that leaves a line unfinished for %3 s is dropped. Example: dds-ctl serve "
            "--simulate --port 5025")
            .arg(limits.maxClients)
            .arg(limits.maxLine)
            .arg(
                std::chrono::duration_cast<std::chrono::seconds>(limits.partialLineTimeout).count())
            .arg(limits.maxListLine),
        {},
        0,
        0,
        {
            {PortOption,
             QStringLiteral("TCP port (default 5025; 0: any free port, as told on "
                            "stderr)."),
             QStringLiteral("N")},
            {ListenOption, scpi::listenOptionHelp(), QStringLiteral("ADDR")},
            {AllowOption, scpi::allowOptionHelp(), QStringLiteral("PREFIX,...")},
            {NoAnnounceOption,
             QStringLiteral("Do not announce the server on the network. Otherwise a server "
                            "listening beyond loopback is announced through the Avahi daemon "
                            "(DNS-SD, _scpi-raw._tcp, as LXI instruments are) while it holds a "
                            "generator, for dds-ctl discover and the LXI tools' mDNS discovery.")},
            {NoTcpOption,
             QStringLiteral("Serve only the Unix socket, which no other user can reach: no "
                            "TCP port, nothing announced. Refused when the socket cannot be "
                            "had (XDG_RUNTIME_DIR unset, or its dds-panel folder not this "
                            "user's own with mode 700).")},
        },
        runServe,
    };
}

} // namespace dds::cli
