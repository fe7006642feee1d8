// SPDX-License-Identifier: MIT
#include "app/scpi_window_server.h"

#include "generator/generator.h"
#include "scpi/server/listen_options.h"
#include "scpi/server/local_socket.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Writes one line to stderr behind the application's name. It is also handed to the announcement
// as its way of reporting, so it must stay callable with a single QString.
void say(const QString &line) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(line));
}

} // namespace

// Only stores the options and wires up the refusals; nothing is opened until start() or listen().
// The server is built on instrument_, so that member has to stay declared before server_.
ScpiWindowServer::ScpiWindowServer(dds::generator::Generator &generator,
                                   const PanelOptions &options, QObject *parent)
    : QObject(parent), port_(options.scpiPort.value_or(dds::scpi::DefaultPort)),
      address_(options.scpiAddress), allowed_(options.scpiAllowed), instrument_(generator),
      server_(instrument_, QCoreApplication::applicationVersion().toStdString()),
      generator_(generator), announce_(options.scpiAnnounce) {
    server_.setAllowedClients(allowed_);
    QObject::connect(&server_, &dds::scpi::ScpiServer::clientRefused,
                     [](const QHostAddress &peer) { say(dds::scpi::refusedNotice(peer)); });
    QObject::connect(&server_, &dds::scpi::ScpiServer::localClientRefused, [](qint64 uid) {
        // A negative uid means that it is not known: -1 becomes nullopt, while 1000 is passed on
        // as a uid.
        say(dds::scpi::localRefusedNotice(uid < 0 ? std::nullopt
                                                  : std::optional<uid_t>(static_cast<uid_t>(uid))));
    });
}

// The port and address are only stored here, since a socket already open is not moved: they count
// at the next listen(). The allowed clients go to the server at once.
void ScpiWindowServer::setOptions(const PanelOptions &options) {
    port_ = options.scpiPort.value_or(dds::scpi::DefaultPort);
    address_ = options.scpiAddress;
    allowed_ = options.scpiAllowed;
    announce_ = options.scpiAnnounce;
    server_.setAllowedClients(allowed_);
    emit changed();
}

QString ScpiWindowServer::where() const {
    return QStringLiteral("%1 port %2").arg(address_.toString()).arg(port());
}

// Turns a refusal from listen() into a line on stderr and false. A server already listening gives
// true.
bool ScpiWindowServer::start() {
    const dds::Outcome<> listening = listen();
    if (!listening)
        say(QString::fromStdString(listening.error()));
    return static_cast<bool>(listening);
}

dds::Outcome<> ScpiWindowServer::listen() {
    if (isListening())
        return dds::Done{};
    // TCP decides the outcome: on failure nothing after this has been set up and changed() is not
    // emitted.
    if (!server_.listen(address_, port_))
        return dds::Refused{QStringLiteral("SCPI server: cannot listen on %1 port %2: %3")
                                .arg(address_.toString())
                                .arg(port_)
                                .arg(server_.errorString())
                                .toStdString()};
    say(QStringLiteral("SCPI server on %1").arg(where()));
    // Asks with the server's own port, as port_ may be 0.
    if (const auto notice = dds::scpi::reachNotice(address_, server_.port(), allowed_))
        say(*notice);
    // Beside TCP, the socket only this user reaches; the window serves TCP without it.
    if (const auto folder = dds::scpi::localSocketFolder(); !folder) {
        say(folder.error() + QStringLiteral("; serving TCP only"));
    } else {
        const QString path = *folder + "/" + dds::scpi::localSocketName(generator_.serialNumber());
        // A failure from here on costs the local socket alone, and listen() still succeeds.
        if (const auto served = server_.listenLocal(path); !served)
            say(QStringLiteral("no local socket: ") + served.error() +
                QStringLiteral("; serving TCP only"));
        else
            say(QStringLiteral("and on %1 for this user only").arg(path));
    }
    // Comes after the listen, because the port to announce is known only then.
    if (announce_)
        announcement_ = std::make_unique<dds::scpi::ServerAnnouncement>(generator_, address_,
                                                                        server_.port(), say);
    emit changed();
    return dds::Done{};
}

void ScpiWindowServer::stop() {
    if (!isListening())
        return;
    // Withdrawn while the port is still open, so that the announcement does not outlast the
    // service.
    announcement_.reset();
    server_.close();
    say(QStringLiteral("SCPI server stopped"));
    emit changed();
}
