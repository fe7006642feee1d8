// SPDX-License-Identifier: MIT
#include "support/scpi_line_client.h"

#include <QHostAddress>
#include <QTest>

namespace dds::test {

namespace {
// Sends newline-terminated messages over a loopback socket and waits for each answer with the
// event loop running, which lets a server on the same thread reply.
constexpr int AnswerWaitMs = 5000;
}

ScpiLineClient::ScpiLineClient(quint16 port) {
    socket_.connectToHost(QHostAddress::LocalHost, port);
}

bool ScpiLineClient::connected() {
    // A refused connection falls back to the unconnected state, so waiting for either state ends
    // early instead of using up the whole timeout.
    return QTest::qWaitFor([&] {
               return socket_.state() == QAbstractSocket::ConnectedState ||
                      socket_.state() == QAbstractSocket::UnconnectedState;
           }) &&
           socket_.state() == QAbstractSocket::ConnectedState;
}

QString ScpiLineClient::ask(const QByteArray &message) {
    socket_.write(message + "\n");
    if (!QTest::qWaitFor([&] { return socket_.canReadLine(); }, AnswerWaitMs))
        return QStringLiteral("(none)");
    // Drops only the final "\n"; a "\r" before it would stay in the answer.
    return QString::fromLatin1(socket_.readLine()).chopped(1);
}

} // namespace dds::test
