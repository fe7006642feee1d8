// SPDX-License-Identifier: MIT
#pragma once

#include "support/event_pump.h"

#include <QHostAddress>
#include <QLocalSocket>
#include <QString>
#include <QTcpSocket>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace scpi_test {

// Runs the Qt event loop until done() holds or the time is up; returns done(). It sleeps
// between rounds, so a wait leaves the CPU to the test running beside it.
inline bool waitFor(const std::function<bool()> &done, int milliseconds = 5000) {
    return dds::test::pumpUntil(done, std::chrono::milliseconds(milliseconds));
}

// Where a client connects: a loopback port, or the server's local socket when a path is
// given.
struct Endpoint {
    quint16 port = 0;
    QString localPath;
};

// A client of the server on a loopback socket or its local socket.
class Client {
public:
    explicit Client(quint16 port, const QHostAddress &host = QHostAddress(QHostAddress::LocalHost))
        : tcp_(std::make_unique<QTcpSocket>()), socket_(*tcp_) {
        tcp_->connectToHost(host, port);
    }
    explicit Client(const Endpoint &at)
        : tcp_(at.localPath.isEmpty() ? std::make_unique<QTcpSocket>() : nullptr),
          local_(at.localPath.isEmpty() ? nullptr : std::make_unique<QLocalSocket>()),
          socket_(tcp_ ? static_cast<QIODevice &>(*tcp_) : *local_) {
        if (tcp_)
            tcp_->connectToHost(QHostAddress::LocalHost, at.port);
        else
            local_->connectToServer(at.localPath);
    }

    bool connected() {
        return waitFor([&] { return isConnected(); });
    }
    void write(const std::string &bytes) {
        socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
        if (tcp_)
            tcp_->flush();
        else
            local_->flush();
    }
    // The next response line, without its terminator; "(none)" when none comes in time.
    std::string readLine(int milliseconds = 5000) {
        if (!waitFor([&] { return socket_.canReadLine(); }, milliseconds))
            return "(none)";
        std::string line = socket_.readLine().toStdString();
        line.pop_back();
        return line;
    }
    std::string ask(const std::string &query) {
        write(query + "\n");
        return readLine();
    }
    bool droppedWithin(int milliseconds) {
        return waitFor([&] { return isClosed(); }, milliseconds);
    }
    void close() {
        if (tcp_)
            tcp_->abort();
        else
            local_->abort();
    }
    // Closes as `nc` does after its input: what was written still goes out.
    void leave() {
        if (tcp_)
            tcp_->disconnectFromHost();
        else
            local_->disconnectFromServer();
        waitFor([&] { return isClosed(); });
    }

private:
    bool isConnected() const {
        return tcp_ ? tcp_->state() == QAbstractSocket::ConnectedState
                    : local_->state() == QLocalSocket::ConnectedState;
    }
    bool isClosed() const {
        return tcp_ ? tcp_->state() == QAbstractSocket::UnconnectedState
                    : local_->state() == QLocalSocket::UnconnectedState;
    }

    std::unique_ptr<QTcpSocket> tcp_;
    std::unique_ptr<QLocalSocket> local_;
    QIODevice &socket_;
};

} // namespace scpi_test
