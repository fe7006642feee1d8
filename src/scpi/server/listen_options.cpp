// SPDX-License-Identifier: MIT
#include "scpi/server/listen_options.h"

namespace dds::scpi {

// Supplies the help texts, parsing and stderr lines for a server's listening address and its
// client list. A typed value becomes either a usable object or a refusal that quotes what was
// wrong; the parsed list then decides which notice is given once the server listens.
QString listenOptionHelp() {
    return QStringLiteral("Address to listen on (default 127.0.0.1). Another address lets other "
                          "computers drive the generator.");
}

QString allowOptionHelp() {
    return QStringLiteral("Serve only clients from these addresses: IPv4 or IPv6 prefixes such "
                          "as 192.168.10.0/24 or fd00::/8, or single addresses, separated by "
                          "commas. A connection from any other address is closed at once and "
                          "said on stderr. Default: every address.");
}

dds::Result<QHostAddress, QString> listenAddress(const QString &typed) {
    QHostAddress address;
    // Only a literal address is parsed and no name is looked up, so "localhost" is refused.
    if (address.setAddress(typed))
        return address;
    return dds::Refused{QStringLiteral("listen address '%1' is not an IP address (e.g. "
                                       "127.0.0.1, 0.0.0.0, ::1)")
                            .arg(typed)};
}

dds::Result<AllowedClients, QString> allowedClients(const QString &typed) {
    auto allowed = AllowedClients::parse(typed);
    // The option's name is put in front here, since the parser's message names only the bad item.
    if (!allowed)
        return dds::Refused{QStringLiteral("--allow: ") + allowed.error()};
    return allowed;
}

std::optional<QString> reachNotice(const QHostAddress &address, quint16 port,
                                   const AllowedClients &allowed) {
    if (!allowed.everyone())
        return QStringLiteral("clients accepted only from %1").arg(allowed.text());
    if (address.isLoopback())
        return std::nullopt;
    return QStringLiteral("listening beyond this computer: anyone who can reach port %1 can "
                          "drive the generator (--allow PREFIX limits who may)")
        .arg(port);
}

QString refusedNotice(const QHostAddress &peer) {
    // A peer that reset its connection before it was taken has no address left to name.
    const QString address = peer.isNull() ? QStringLiteral("an address no longer known")
                                          : plainAddress(peer).toString();
    return QStringLiteral("refused a client from %1: not in --allow").arg(address);
}

} // namespace dds::scpi
