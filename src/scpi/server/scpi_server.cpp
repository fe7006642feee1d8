// SPDX-License-Identifier: MIT
#include "scpi/server/scpi_server.h"

#include "scpi/client_session.h"
#include "scpi/line_assembler.h"
#include "scpi/server/local_socket.h"
#include "scpi/server/prompt_replies.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <type_traits>
#include <utility>

namespace dds::scpi {

namespace {

// Bytes taken from a socket at a time; Qt holds at most ReadBuffer more, so a client that
// sends while its commands wait is slowed by TCP rather than held in memory.
constexpr qint64 ReadChunk = 4096;
constexpr qint64 ReadBuffer = 64 * 1024;

// How long a socket left in the folder is given to answer before it is taken for a dead
// server's.
constexpr int LiveSocketWait = 1000;

// A connection's stream, TCP or the local socket: what a client needs beyond QIODevice.
template <class Socket> ScpiServer::Stream streamOf(Socket *socket) {
    ScpiServer::Stream stream;
    stream.device = socket;
    stream.open = [socket] { return socket->state() == Socket::ConnectedState; };
    stream.abort = [socket] { socket->abort(); };
    if constexpr (std::is_same_v<Socket, QTcpSocket>)
        stream.leave = [socket] { socket->disconnectFromHost(); };
    else
        stream.leave = [socket] { socket->disconnectFromServer(); };
    stream.onClosed = [socket](QObject *receiver, std::function<void()> closed) {
        QObject::connect(socket, &Socket::disconnected, receiver, std::move(closed));
    };
    return stream;
}

} // namespace

// One connection: its socket, the line being assembled, and its session; the same for
// both transports.
class ScpiServer::Client : public QObject {
public:
    Client(Stream stream, Dispatcher &dispatcher, const ServerLimits &limits, QObject *parent)
        : QObject(parent), stream_(std::move(stream)), socket_(stream_.device), limits_(limits),
          lines_(limits.maxLine, limits.maxListLine),
          session_(dispatcher, [this](const std::string &response) { send(response); }) {
        socket_->setParent(this);
        partialLine_.setSingleShot(true);
        partialLine_.setInterval(limits_.partialLineTimeout);
        connect(&partialLine_, &QTimer::timeout, this, &Client::partialLineTimedOut);
        connect(socket_, &QIODevice::readyRead, this, [this] {
            if (stream_.afterRead)
                stream_.afterRead();
            readMore();
        });
        stream_.onClosed(this, [this] { peerClosed(); });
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
        stream_.abort();
        deleteLater();
    }

    void send(const std::string &response) {
        if (closed_ || !stream_.open())
            return;
        if (socket_->bytesToWrite() > limits_.maxUnsentResponses) {
            session_.raise({error::QueryInterrupted, "responses not read"});
            return;
        }
        socket_->write(response.data(), static_cast<qint64>(response.size()));
    }

    Stream stream_;
    QIODevice *socket_;
    const ServerLimits &limits_;
    LineAssembler lines_;
    ClientSession session_;
    QTimer partialLine_;
    bool closed_ = false;
};

ScpiServer::ScpiServer(Instrument &instrument, std::string version, ServerLimits limits,
                       QObject *parent)
    : QObject(parent), dispatcher_(instrument, std::move(version)), limits_(limits),
      tcp_(new QTcpServer(this)), local_(new QLocalServer(this)) {
    connect(tcp_, &QTcpServer::newConnection, this, &ScpiServer::acceptClients);
    connect(local_, &QLocalServer::newConnection, this, &ScpiServer::acceptLocalClients);
}

ScpiServer::~ScpiServer() {
    close();
}

void ScpiServer::close() {
    // Clients first: their sessions refer to the dispatcher.
    const std::set<Client *> clients = std::move(clients_);
    clients_.clear();
    for (Client *client : clients)
        delete client;
    tcp_->close();
    // The socket file goes with the server.
    local_->close();
    if (!clients.empty())
        emit clientCountChanged(0);
}

bool ScpiServer::isListening() const {
    return tcp_->isListening() || local_->isListening();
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

dds::Outcome<QString> ScpiServer::listenLocal(const QString &path) {
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        // A live server keeps its socket; one that no longer answers left it behind.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(LiveSocketWait)) {
            probe.abort();
            return dds::Refused{
                QStringLiteral("another server is serving on %1 (for the same generator)")
                    .arg(path)};
        }
        QLocalServer::removeServer(path);
    }
    local_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!local_->listen(path))
        return dds::Refused{
            QStringLiteral("cannot serve on %1: %2").arg(path, local_->errorString())};
    // Read and write for the user, as a file of theirs: connecting needs nothing more.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return dds::Done{};
}

QString ScpiServer::localPath() const {
    return local_->isListening() ? local_->fullServerName() : QString();
}

void ScpiServer::acceptLocalClients() {
    while (QLocalSocket *socket = local_->nextPendingConnection()) {
        // The file's mode keeps others out; should it have been loosened, their user does.
        const std::optional<uid_t> uid = peerUid(socket->socketDescriptor());
        if (!uid || *uid != geteuid()) {
            emit localClientRefused(uid ? static_cast<qint64>(*uid) : -1);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(ReadBuffer);
        take(streamOf(socket));
    }
}

void ScpiServer::take(Stream stream) {
    QIODevice *socket = stream.device;
    if (clientCount() >= limits_.maxClients) {
        const std::string refusal =
            errorResponse(
                {error::ExecutionError,
                 "server busy: at most " + std::to_string(limits_.maxClients) + " clients"}) +
            "\n";
        socket->write(refusal.data(), static_cast<qint64>(refusal.size()));
        stream.onClosed(socket, [socket] { socket->deleteLater(); });
        stream.leave();
        return;
    }
    auto *client = new Client(std::move(stream), dispatcher_, limits_, this);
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

void ScpiServer::acceptClients() {
    while (QTcpSocket *socket = tcp_->nextPendingConnection()) {
        if (!allowed_.allows(socket->peerAddress())) {
            emit clientRefused(socket->peerAddress());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(ReadBuffer);
        sendWithoutDelay(*socket);
        Stream stream = streamOf(socket);
        stream.afterRead = [socket] { acknowledgeAtOnce(*socket); };
        take(std::move(stream));
    }
}

} // namespace dds::scpi
