// SPDX-License-Identifier: MIT
#include "scpi/server/scpi_server.h"

#include "scpi/client_session.h"
#include "scpi/line_assembler.h"
#include "scpi/server/prompt_replies.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace dds::scpi {

namespace {

// Bytes taken from a socket at a time; Qt holds at most ReadBuffer more, so a client that
// sends while its commands wait is slowed by TCP rather than held in memory.
constexpr qint64 ReadChunk = 4096;
constexpr qint64 ReadBuffer = 64 * 1024;

} // namespace

// One connection: its socket, the line being assembled, and its session.
class ScpiServer::Client : public QObject {
public:
    Client(QTcpSocket *socket, Dispatcher &dispatcher, const ServerLimits &limits, QObject *parent)
        : QObject(parent), socket_(socket), limits_(limits),
          lines_(limits.maxLine, limits.maxListLine),
          session_(dispatcher, [this](const std::string &response) { send(response); }) {
        socket_->setParent(this);
        socket_->setReadBufferSize(ReadBuffer);
        sendWithoutDelay(*socket_);
        partialLine_.setSingleShot(true);
        partialLine_.setInterval(limits_.partialLineTimeout);
        connect(&partialLine_, &QTimer::timeout, this, &Client::partialLineTimedOut);
        connect(socket_, &QTcpSocket::readyRead, this, [this] {
            acknowledgeAtOnce(*socket_);
            readMore();
        });
        connect(socket_, &QTcpSocket::disconnected, this, &Client::peerClosed);
        // A wait can end inside the instrument's own call; go on from the event loop.
        session_.onIdle = [this] {
            QMetaObject::invokeMethod(this, &Client::readMore, Qt::QueuedConnection);
        };
    }

    void readMore() {
        bool lineEnded = false;
        while (!session_.busy()) {
            if (auto item = lines_.next()) {
                lineEnded = true;
                if (item->kind == LineAssembler::Item::Kind::Overrun)
                    session_.raise(
                        {error::InputBufferOverrun,
                         "line longer than " + std::to_string(item->limit) + " bytes, dropped"});
                else
                    session_.receive(item->text);
                continue;
            }
            const QByteArray chunk = socket_->read(ReadChunk);
            if (chunk.isEmpty())
                break;
            lines_.append(
                std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
        }
        if (closed_) {
            if (!session_.busy())
                deleteLater();
            return;
        }
        // The time runs from the start of an unfinished line: a client that keeps ending
        // its lines is never dropped, one that never ends one is.
        if (!lines_.hasPartial())
            partialLine_.stop();
        else if (lineEnded || !partialLine_.isActive())
            partialLine_.start();
    }

private:
    // A client may send its commands and close at once (`echo ... | nc`): what it sent in
    // whole lines is still run, its answers go nowhere, and then it is gone.
    void peerClosed() {
        closed_ = true;
        partialLine_.stop();
        readMore();
    }

    void partialLineTimedOut() {
        if (session_.busy()) {
            partialLine_.start(); // our own wait, not the client's
            return;
        }
        closed_ = true;
        socket_->abort();
        deleteLater();
    }

    void send(const std::string &response) {
        if (closed_ || socket_->state() != QAbstractSocket::ConnectedState)
            return;
        if (socket_->bytesToWrite() > limits_.maxUnsentResponses) {
            session_.raise({error::QueryInterrupted, "responses not read"});
            return;
        }
        socket_->write(response.data(), static_cast<qint64>(response.size()));
    }

    QTcpSocket *socket_;
    const ServerLimits &limits_;
    LineAssembler lines_;
    ClientSession session_;
    QTimer partialLine_;
    bool closed_ = false;
};

ScpiServer::ScpiServer(Instrument &instrument, std::string version, ServerLimits limits,
                       QObject *parent)
    : QObject(parent), dispatcher_(instrument, std::move(version)), limits_(limits),
      tcp_(new QTcpServer(this)) {
    connect(tcp_, &QTcpServer::newConnection, this, &ScpiServer::acceptClients);
}

ScpiServer::~ScpiServer() {
    // Clients first: their sessions refer to the dispatcher.
    const std::set<Client *> clients = std::move(clients_);
    clients_.clear();
    for (Client *client : clients)
        delete client;
}

bool ScpiServer::listen(const QHostAddress &address, quint16 port) {
    return tcp_->listen(address, port);
}

quint16 ScpiServer::port() const {
    return tcp_->serverPort();
}

QString ScpiServer::errorString() const {
    return tcp_->errorString();
}

int ScpiServer::clientCount() const {
    return static_cast<int>(clients_.size());
}

void ScpiServer::acceptClients() {
    while (QTcpSocket *socket = tcp_->nextPendingConnection()) {
        if (!allowed_.allows(socket->peerAddress())) {
            emit clientRefused(socket->peerAddress());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (clientCount() >= limits_.maxClients) {
            const std::string refusal =
                errorResponse(
                    {error::ExecutionError,
                     "server busy: at most " + std::to_string(limits_.maxClients) + " clients"}) +
                "\n";
            socket->write(refusal.data(), static_cast<qint64>(refusal.size()));
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }
        auto *client = new Client(socket, dispatcher_, limits_, this);
        clients_.insert(client);
        emit clientCountChanged(clientCount());
        connect(client, &QObject::destroyed, this, [this, client] {
            if (clients_.erase(client) > 0)
                emit clientCountChanged(clientCount());
        });
        // Lines that came with the connection.
        QMetaObject::invokeMethod(
            client, [client] { client->readMore(); }, Qt::QueuedConnection);
    }
}

} // namespace dds::scpi
