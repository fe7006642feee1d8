// SPDX-License-Identifier: MIT
#include "cli/remote_session.h"

#include "cli/exit_codes.h"
#include "cli/output.h"
#include "scpi/scpi_error.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTcpSocket>

#include <charconv>

namespace dds::cli {

namespace {

// A server answers SYST:ERR? with "0,..." once its queue is empty, 20 entries at most; a
// few more allow for errors raised by other clients meanwhile.
constexpr int MaxErrorsRead = 32;

// The code of an entry of the error queue ("-222,\"Data out of range;...\""); nothing for
// an answer that is none.
std::optional<int> codeOf(const std::string &error) {
    // The number must be followed directly by a comma: "-222,..." gives -222, while a bare "1" or
    // a text without a leading number gives nothing. That is how errors() tells a SCPI error entry
    // from another answer.
    int code = 0;
    const char *end = error.data() + error.size();
    const auto [stop, ec] = std::from_chars(error.data(), end, code);
    if (ec != std::errc{} || stop == end || *stop != ',')
        return std::nullopt;
    return code;
}

// No status yet, a generator missing or failing: about the generator, not the values.
bool aboutTheGenerator(int code) {
    // The codes are negative and count downwards, so DataStale is the upper end, included, and
    // MassStorageError the lower end, left out. In SCPI's numbers that is -230 to -249: -241 is
    // about the generator, -222 about a value.
    return code <= scpi::error::DataStale && code > scpi::error::MassStorageError;
}

} // namespace

// Hides from the session whether it talks over TCP or a local socket. The constructor fills
// exactly one of the two optionals, by whether the target has a local path, and the methods choose
// by `tcp`, so neither may be reset later.
class RemoteSession::Transport {
public:
    explicit Transport(const RemoteTarget &target) {
        if (target.localPath.isEmpty())
            tcp.emplace();
        else
            local.emplace();
    }
    // The session keeps this reference for its lifetime; it stays valid because the socket lives
    // inside the Transport.
    QIODevice &device() { return tcp ? static_cast<QIODevice &>(*tcp) : *local; }

    // Connected within the time, or why not.
    std::optional<QString> connect(const RemoteTarget &target) {
        const int wait = static_cast<int>(ConnectTimeout.count());
        const QString timedOut = QStringLiteral("no answer within %1 s").arg(wait / 1000);
        if (tcp) {
            tcp->connectToHost(target.host, target.port);
            if (tcp->waitForConnected(wait)) {
                // The messages are short lines that often wait for an answer, so each should leave
                // at once instead of being held back to fill a packet.
                tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                return std::nullopt;
            }
            // Read before abort(), so that the text is that of the failed attempt. A timeout gets
            // its own wording, with the seconds waited.
            const QString why =
                tcp->error() == QAbstractSocket::SocketTimeoutError ? timedOut : tcp->errorString();
            tcp->abort();
            return why;
        }
        local->connectToServer(target.localPath);
        if (local->waitForConnected(wait))
            return std::nullopt;
        const QString why =
            local->error() == QLocalSocket::SocketTimeoutError ? timedOut : local->errorString();
        local->abort();
        return why;
    }
    // This is the state Qt last noticed. A close by the server shows only once the socket's events
    // have been handled, so send and query also check the result of their waits.
    bool connected() const {
        return tcp ? tcp->state() == QAbstractSocket::ConnectedState
                   : local->state() == QLocalSocket::ConnectedState;
    }

    std::optional<QTcpSocket> tcp;
    std::optional<QLocalSocket> local;
};

// Each member is built from the one before it, so the class must declare them in the order
// target_, transport_, socket_.
RemoteSession::RemoteSession(RemoteTarget target)
    : target_(std::move(target)), transport_(std::make_unique<Transport>(target_)),
      socket_(transport_->device()) {}

// Defined here, where Transport is complete, as unique_ptr needs for deleting it.
RemoteSession::~RemoteSession() = default;

bool RemoteSession::connected() const {
    return transport_->connected();
}

dds::Outcome<QString> RemoteSession::open() {
    // A target that was already refused is never dialled; its own text is the answer.
    if (!target_.refusal.isEmpty())
        return dds::Refused{target_.refusal};
    if (const std::optional<QString> why = transport_->connect(target_)) {
        const QString note = target_.note.isEmpty() ? QString() : " (" + target_.note + ")";
        return dds::Refused{
            QStringLiteral("cannot connect to %1: %2%3").arg(target_.shown, *why, note)};
    }
    return dds::Done{};
}

// Success means the line was handed to the system, not that the server has read or accepted it;
// for that there are complete() and errors().
dds::Outcome<QString> RemoteSession::send(const std::string &line) {
    if (!connected())
        return dds::Refused{QStringLiteral("the connection to %1 was closed").arg(target_.shown)};
    const QByteArray bytes = QByteArray::fromStdString(line + "\n");
    const auto cannotSend = [this] {
        return dds::Refused{
            QStringLiteral("cannot send to %1: %2").arg(target_.shown, socket_.errorString())};
    };
    if (socket_.write(bytes) != bytes.size())
        return cannotSend();
    // One deadline for the whole line: each wait gets only the time that is left, so a slow
    // trickle of bytes cannot stretch it.
    QDeadlineTimer deadline(AnswerTimeout);
    while (socket_.bytesToWrite() > 0) {
        if (!socket_.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return cannotSend();
    }
    return dds::Done{};
}

// Sends the line and waits for one whole line back. The deadline starts after sending and covers
// all the waits, however many pieces the answer arrives in.
dds::Result<std::string, QString> RemoteSession::query(const std::string &line,
                                                       std::chrono::milliseconds timeout) {
    if (const dds::Outcome<QString> sent = send(line); !sent)
        return dds::Refused{sent.error()};
    QDeadlineTimer deadline(timeout);
    while (!socket_.canReadLine()) {
        if (!connected() || !socket_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            // An answer may come together with the close of the connection; a complete line
            // already in the buffer still counts.
            if (socket_.canReadLine())
                break;
            return dds::Refused{deadline.hasExpired()
                                    ? QStringLiteral("%1 did not answer '%2' within %3 s")
                                          .arg(target_.shown, QString::fromStdString(line))
                                          .arg(timeout.count() / 1000)
                                    : QStringLiteral("the connection to %1 was closed: %2")
                                          .arg(target_.shown, socket_.errorString())};
        }
    }
    // readLine keeps the line end, and callers compare the answer with texts such as "1", so "\n"
    // and "\r\n" both have to go.
    QByteArray answer = socket_.readLine();
    while (answer.endsWith('\n') || answer.endsWith('\r'))
        answer.chop(1);
    return answer.toStdString();
}

// Each SYST:ERR? takes the oldest entry off the server's queue, so the result is in the order
// raised and the queue is empty after code 0. If the limit is reached first, what was read so far
// is returned. One unreadable answer refuses the whole result.
dds::Result<std::vector<std::string>, QString> RemoteSession::errors() {
    std::vector<std::string> raised;
    for (int i = 0; i < MaxErrorsRead; ++i) {
        const dds::Result<std::string, QString> error = query("SYST:ERR?");
        if (!error)
            return dds::Refused{error.error()};
        const std::optional<int> code = codeOf(*error);
        if (!code)
            return dds::Refused{notScpi(*error)};
        if (*code == scpi::error::NoError)
            break;
        raised.push_back(*error);
    }
    return raised;
}

// *OPC? is answered with 1 once the operations before it are done, so it has to follow the
// messages it waits for.
dds::Outcome<QString> RemoteSession::complete() {
    const dds::Result<std::string, QString> answer = query("*OPC?");
    if (!answer)
        return dds::Refused{answer.error()};
    if (*answer != "1")
        return dds::Refused{notScpi(*answer)};
    return dds::Done{};
}

// Cut to 80 characters, so that a server of another kind cannot flood the message.
QString RemoteSession::notScpi(const std::string &answer) const {
    return QStringLiteral("%1 does not answer as a SCPI server of dds-panel: '%2'")
        .arg(target_.shown, QString::fromStdString(answer).left(80));
}

// Every error is said, and one about the generator decides the exit code wherever it stands: -222
// and -241 give ExitNoGenerator in either order. An empty list gives ExitOk.
int reportServerErrors(const QString &command, const RemoteTarget &target,
                       const std::vector<std::string> &errors) {
    int exitCode = ExitOk;
    for (const std::string &error : errors) {
        const QString text = QString::fromStdString(error);
        // An entry without a code counts as 0, which lies outside the generator's range, so it is
        // reported as a refusal.
        const int code = codeOf(error).value_or(0);
        if (aboutTheGenerator(code)) {
            complain((code == scpi::error::HardwareMissing
                          ? QStringLiteral("no generator at %1: %2")
                          : QStringLiteral("the generator at %1: %2"))
                         .arg(target.shown, text));
            exitCode = ExitNoGenerator;
        } else {
            complain(QStringLiteral("%1: %2 refused it: %3").arg(command, target.shown, text));
            // Does not replace an ExitNoGenerator set by an earlier error.
            if (exitCode == ExitOk)
                exitCode = ExitBadInput;
        }
    }
    return exitCode;
}

// Ends a command by reading what the server raised. The messages have been printed by the time it
// returns, so the caller has only the exit code to pass on. Failing to read the queue counts as
// ExitNoGenerator.
LinkOutcome finishRemote(RemoteSession &session, const QString &command) {
    const dds::Result<std::vector<std::string>, QString> errors = session.errors();
    if (!errors) {
        complain(errors.error());
        return dds::Refused{Failure{ExitNoGenerator}};
    }
    if (const int exitCode = reportServerErrors(command, session.target(), *errors);
        exitCode != ExitOk)
        return dds::Refused{Failure{exitCode}};
    return dds::Done{};
}

} // namespace dds::cli
