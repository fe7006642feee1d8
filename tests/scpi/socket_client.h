// SPDX-License-Identifier: MIT
#pragma once

#include "support/event_pump.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <chrono>
#include <functional>
#include <string>

namespace scpi_test {

// Runs the Qt event loop until done() holds or the time is up; returns done(). It sleeps
// between rounds, so a wait leaves the CPU to the test running beside it.
inline bool waitFor(const std::function<bool()> &done, int milliseconds = 5000) {
    return dds::test::pumpUntil(done, std::chrono::milliseconds(milliseconds));
}

// A client of the server on a loopback socket.
class Client {
public:
    explicit Client(quint16 port,
                    const QHostAddress &host = QHostAddress(QHostAddress::LocalHost)) {
        socket_.connectToHost(host, port);
    }

    bool connected() {
        return waitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; });
    }
    void write(const std::string &bytes) {
        socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
        socket_.flush();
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
        return waitFor([&] { return socket_.state() == QAbstractSocket::UnconnectedState; },
                       milliseconds);
    }
    void close() { socket_.abort(); }
    // Closes as `nc` does after its input: what was written still goes out.
    void leave() {
        socket_.disconnectFromHost();
        waitFor([&] { return socket_.state() == QAbstractSocket::UnconnectedState; });
    }

private:
    QTcpSocket socket_;
};

} // namespace scpi_test
