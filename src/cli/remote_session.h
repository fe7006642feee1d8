// SPDX-License-Identifier: MIT
#pragma once

#include "cli/generator_link.h"
#include "cli/remote_target.h"
#include "entry/result.h"

#include <QIODevice>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dds::cli {

// How long dds-ctl waits for a server to accept the connection, and for an answer: a set's
// *OPC? answers once its reports are written, which the server bounds itself.
inline constexpr std::chrono::milliseconds ConnectTimeout{5000};
inline constexpr std::chrono::milliseconds AnswerTimeout{15000};

// One connection to a SCPI server, on TCP or its local socket, line by line, every wait bounded.
// Without an event loop: dds-ctl has no window to keep responsive.
class RemoteSession {
public:
    explicit RemoteSession(RemoteTarget target);
    ~RemoteSession();

    // Connected, or why not.
    dds::Outcome<QString> open();
    // Sent, or why not: the connection is gone.
    dds::Outcome<QString> send(const std::string &line);
    // The answer line, without its newline; refused when none came in time or the
    // connection is gone.
    dds::Result<std::string, QString> query(const std::string &line,
                                            std::chrono::milliseconds timeout = AnswerTimeout);
    // SYST:ERR? until "0,...": the errors in the order raised; refused when the connection
    // failed on the way.
    dds::Result<std::vector<std::string>, QString> errors();
    // *OPC?: done once what was sent is done (its reports written); refused when the
    // connection failed or the answer is not SCPI's.
    dds::Outcome<QString> complete();

    const RemoteTarget &target() const { return target_; }

private:
    QString notScpi(const std::string &answer) const;
    bool connected() const;

    RemoteTarget target_;
    // TCP, or the local socket: the same lines and waits over either.
    class Transport;
    std::unique_ptr<Transport> transport_;
    QIODevice &socket_;
};

// The exit code for errors a server raised, having said each on stderr: ExitNoGenerator for
// what is no fault of the values (no generator there, no status, a write that failed),
// ExitBadInput for a value or a command refused, ExitOk for none.
int reportServerErrors(const QString &command, const RemoteTarget &target,
                       const std::vector<std::string> &errors);

// After the messages: every error they raised, said and turned into the failure; a lost
// connection is ExitNoGenerator.
LinkOutcome finishRemote(RemoteSession &session, const QString &command);

} // namespace dds::cli
