// SPDX-License-Identifier: MIT
#include "cli/remote_target.h"

#include "cli/exit_codes.h"
#include "dnssd/service_browser.h"
#include "scpi/server/local_socket.h"
#include "scpi/server/scpi_server.h"

#include <QHostAddress>

namespace dds::cli {

namespace {

// Long enough for the generators on the link to answer; the browse ends sooner once the
// daemon has told all it knows.
constexpr std::chrono::milliseconds SerialBrowseTimeout{2000};

// The range is tested before the cast to quint16, which would turn 65537 into 1. toUInt accepts a
// leading '+', so "+80" needs a test of its own.
quint16 portOf(const QString &text, const QString &whole) {
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port == 0 || port > 65535 || text.startsWith(u'+'))
        throw BadInput("--connect '" + whole.toStdString() + "': '" + text.toStdString() +
                       "' is not a port number (allowed: 1 to 65535)");
    return static_cast<quint16>(port);
}

// A colon in host marks an IPv6 address: "::1" with 5025 is shown as "[::1]:5025", while host
// itself stays without brackets.
RemoteTarget targetOf(const QString &host, quint16 port) {
    const bool v6 = host.contains(u':');
    return {host, port, (v6 ? "[" + host + "]" : host) + ":" + QString::number(port), {}, {}, {}};
}

const QString LocalWord = QStringLiteral("local");

// host and port keep their defaults, as localPath replaces them; shownAs is what the user typed,
// "local" or a serial.
RemoteTarget localTarget(const QString &folder, const QString &name, const QString &shownAs) {
    RemoteTarget target;
    target.localPath = folder + "/" + name;
    target.shown = shownAs + " (" + target.localPath + ")";
    return target;
}

// The one server on this user's socket.
RemoteTarget onlyLocalServer() {
    // A failure comes back in refusal and is not thrown, so a caller has to look at refusal before
    // it connects.
    RemoteTarget none;
    none.shown = LocalWord;
    const auto folder = scpi::localSocketFolder();
    if (!folder) {
        none.refusal = QStringLiteral("cannot connect to local: %1").arg(folder.error());
        return none;
    }
    const QStringList names = scpi::localSocketNames(*folder);
    if (names.size() == 1)
        return localTarget(*folder, names.constFirst(), LocalWord);
    if (names.isEmpty()) {
        none.refusal = QStringLiteral("cannot connect to local: no SCPI server of this user runs "
                                      "here (no socket in %1; dds-ctl serve starts one)")
                           .arg(*folder);
        return none;
    }
    QStringList serials;
    for (const QString &name : names) {
        // A socket name that yields no serial is listed as it stands, so the list has as many
        // entries as the count before it.
        const QString serial = scpi::serialOfSocketName(name).value_or(QString());
        serials << (serial.isEmpty() ? name : serial);
    }
    none.refusal = QStringLiteral("cannot connect to local: %1 servers run here (%2); name one "
                                  "with --connect SERIAL")
                       .arg(names.size())
                       .arg(serials.join(QStringLiteral(", ")));
    return none;
}

} // namespace

ConnectText readConnectText(const QString &text) {
    const auto refuse = [&](const char *why) {
        throw BadInput("--connect '" + text.toStdString() + "': " + why);
    };
    ConnectText read;
    QString host = text;
    quint16 port = scpi::DefaultPort;
    // "[::1]:5030" has its ']' at index 4, which gives host "::1" and rest ":5030"; an empty rest
    // keeps the default port.
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            refuse("no ']' after the IPv6 address");
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                refuse("expected ':PORT' after ']'");
            port = portOf(rest.mid(1), text);
        }
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
            refuse("not an IPv6 address between '[' and ']'");
    } else if (text.count(u':') == 1) {
        // "host:" is refused by portOf for its empty port, ":5030" further down for its empty
        // host.
        host = text.section(u':', 0, 0);
        port = portOf(text.section(u':', 1), text);
    } else if (text.count(u':') > 1 && QHostAddress(text).isNull()) {
        // Several colons without brackets are taken only as one whole address, on the default
        // port, since a port at the end could not be told from the address's last group.
        refuse("an IPv6 address with a port is written [ADDRESS]:PORT");
    }
    if (host.isEmpty())
        refuse("no host");
    read.target = targetOf(host, port);
    // target is filled in for a possible serial too: remoteTarget falls back to it as a host name
    // when no server with that serial turns up.
    read.maybeSerial = !text.contains(u':') && !text.contains(u'.') && !text.startsWith(u'[') &&
                       QHostAddress(text).isNull() &&
                       text.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0;
    return read;
}

RemoteTarget remoteTarget(const QString &text) {
    if (text == LocalWord)
        return onlyLocalServer();
    ConnectText read = readConnectText(text);
    if (!read.maybeSerial)
        return read.target;
    // A server of this user's first: no look-up on the network, and no other user's.
    if (const auto folder = scpi::localSocketFolder()) {
        // The name is built from the serial and compared with the sockets present, so a serial
        // without a socket here goes on to the browse.
        const QString name = scpi::localSocketName(text);
        if (scpi::localSocketNames(*folder).contains(name))
            return localTarget(*folder, name, text);
    }
    const dnssd::BrowseResult browse = dnssd::browseGenerators(SerialBrowseTimeout);
    for (const dnssd::AnnouncedGenerator &generator : browse.found) {
        // An entry with port 0 gives nothing to connect to; a later one with the same serial can
        // still match.
        if (generator.serial != text || generator.port == 0)
            continue;
        RemoteTarget found = targetOf(
            generator.address.isEmpty() ? generator.host : generator.address, generator.port);
        found.shown = text + " (" + found.shown + ")";
        return found;
    }
    // The word still goes on as a host name; the note keeps apart a browse that found no such
    // serial and one that failed.
    read.target.note = browse.error.isEmpty()
                           ? QStringLiteral("no generator with serial '%1' is announced").arg(text)
                           : QStringLiteral("serials cannot be looked up: %1").arg(browse.error);
    return read.target;
}

} // namespace dds::cli
