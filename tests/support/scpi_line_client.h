// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QString>
#include <QTcpSocket>

namespace dds::test {

// A SCPI client of a server on loopback, one line at a time, waiting in the event loop.
class ScpiLineClient {
public:
    explicit ScpiLineClient(quint16 port);
    // Connected, or refused: false.
    bool connected();
    QAbstractSocket::SocketError error() const { return socket_.error(); }
    // The answer line without its terminator; "(none)" when none comes in time.
    QString ask(const QByteArray &message);

private:
    QTcpSocket socket_;
};

} // namespace dds::test
