// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace dds::cli {

// The SCPI server a command runs against with --connect.
struct RemoteTarget {
    QString host; // a name or an address, without brackets
    quint16 port = 0;
    QString shown; // "host:port" or "[v6]:port", for messages
    // Said after a failed connection: why a bare word was taken as a host name.
    QString note;
    // The server's Unix socket on this computer (--connect local or a local server's
    // serial); host and port are then unused.
    QString localPath;
    // Why no server can be named (no local socket, or several): said instead of connecting.
    QString refusal;
};

// How the text of --connect reads, before any look-up.
struct ConnectText {
    RemoteTarget target;
    // A bare word (no '.', no ':', no brackets, not "localhost") that may be an announced
    // serial; else the target is a host given by name or address.
    bool maybeSerial = false;
};

// Reads HOST, HOST:PORT, an IPv4 address, [IPV6] or [IPV6]:PORT, a bare IPv6 address, or
// a bare word; the port defaults to 5025. BadInput for a port that is not one, or an empty
// host.
ConnectText readConnectText(const QString &text);

// The server a --connect text names. "local" is the one server on this computer's Unix
// socket (scpi/server/local_socket.h); a bare word is first looked up among the local
// servers' sockets and the announced generators by serial and otherwise taken as a host
// name on port 5025. BadInput for a malformed text.
RemoteTarget remoteTarget(const QString &text);

} // namespace dds::cli
