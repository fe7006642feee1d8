// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/dispatcher.h"
#include "scpi/instrument.h"
#include "scpi/server/allowed_clients.h"

#include "entry/result.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <utility>

class QIODevice;
class QLocalServer;
class QTcpServer;

namespace dds::scpi {

// SCPI's raw-socket port by convention.
inline constexpr quint16 DefaultPort = 5025;

struct ServerLimits {
    int maxClients = 4;
    // A longer line is refused with -363 and dropped up to its end.
    std::size_t maxLine = 4096;
    // A line of list data (LIST:FREQ, LIST:POW, LIST:DWEL first) may be this long: room for
    // the longest list a sweep takes, 10 000 values of up to 25 bytes each with its comma.
    std::size_t maxListLine = 256 * 1024;
    // A client that holds an unfinished line this long is dropped.
    std::chrono::milliseconds partialLineTimeout{10'000};
    // Responses a client has not read beyond this are thrown away (-410).
    qint64 maxUnsentResponses = 64 * 1024;
};

// The SCPI server on TCP and on a Unix socket (local_socket.h), each or both: one line per
// message, all clients of both on one instrument with its one error queue and status
// registers, under the same limits. Main thread only.
class ScpiServer : public QObject {
    Q_OBJECT
public:
    ScpiServer(Instrument &instrument, std::string version, ServerLimits limits = {},
               QObject *parent = nullptr);
    ~ScpiServer() override;

    // Listens on the address and port (0: any free port); false with errorString() when
    // they cannot be had.
    bool listen(const QHostAddress &address, quint16 port);
    // Stops listening on both and lets every client go; listen() serves again, on the same
    // instrument and its error queue.
    void close();
    bool isListening() const;
    quint16 port() const;
    // Serves also on the Unix socket at this path, for this user only (mode 0600, and a peer
    // of another user id refused at accept). A socket file left by a server gone is replaced;
    // refused, saying why, when a live server answers there or the socket cannot be made.
    dds::Outcome<QString> listenLocal(const QString &path);
    // The socket's path while serving on it, else empty.
    QString localPath() const;
    QString errorString() const;
    int clientCount() const;
    // Whom clients are taken from; a connection from another address is closed at accept.
    void setAllowedClients(AllowedClients allowed) { allowed_ = std::move(allowed); }

signals:
    void clientCountChanged(int count);
    // A connection closed at accept because its address is not allowed.
    void clientRefused(const QHostAddress &peer);
    // A connection at the local socket closed at accept: another user's (-1: not known).
    void localClientRefused(qint64 uid);

public:
    // A connection's stream and what a client needs of it beyond QIODevice.
    struct Stream {
        QIODevice *device = nullptr;
        std::function<bool()> open;
        std::function<void()> abort;
        std::function<void()> leave; // once what was written has gone out
        std::function<void(QObject *, std::function<void()>)> onClosed;
        std::function<void()> afterRead; // may be empty
    };

private:
    class Client;
    void acceptClients();
    void acceptLocalClients();
    void take(Stream stream);

    Dispatcher dispatcher_;
    ServerLimits limits_;
    AllowedClients allowed_;
    QTcpServer *tcp_;
    QLocalServer *local_;
    std::set<Client *> clients_;
};

} // namespace dds::scpi
