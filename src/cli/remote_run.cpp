// SPDX-License-Identifier: MIT
#include "cli/remote_run.h"

#include "cli/exit_codes.h"
#include "cli/interrupt_notifier.h"
#include "cli/output.h"
#include "cli/remote_messages.h"
#include "cli/remote_session.h"
#include "cli/status_command.h"
#include "protocol/report_codec.h"
#include "status/status_texts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace dds::cli {

namespace {

// One status poll of the server (500 ms) and time for the generator's answer.
constexpr std::chrono::milliseconds FreshStatusWait{700};

// As the window polls the status; and how often a sweep's end is looked for.
constexpr std::chrono::milliseconds WatchInterval{500};
constexpr std::chrono::milliseconds SweepPollInterval{100};

int lost(const RemoteSession &session) {
    complain(session.problem());
    return ExitNoGenerator;
}

// The server's errors cleared, so that what is read after the messages is theirs.
bool sendAll(RemoteSession &session, const std::vector<std::string> &messages) {
    if (!session.send("*CLS"))
        return false;
    for (const std::string &message : messages) {
        if (!session.send(message))
            return false;
    }
    return true;
}

// The last status report, or nothing with *exitCode saying why (the server's error said).
std::optional<protocol::StatusReport> remoteStatus(RemoteSession &session, int *exitCode) {
    // The count always answers, so the line comes even when the status query raises.
    const std::optional<std::string> answer = session.query("SYST:STAT?;:SYST:ERR:COUN?");
    if (!answer) {
        *exitCode = lost(session);
        return std::nullopt;
    }
    const std::size_t split = answer->rfind(';');
    if (split != std::string::npos) {
        if (auto report = statusFromScpi(std::string_view(*answer).substr(0, split)))
            return report;
    }
    *exitCode = finishRemote(session, QStringLiteral("status"));
    if (*exitCode == ExitOk) {
        complain(QStringLiteral("%1 sent no status: '%2'")
                     .arg(session.target().shown, QString::fromStdString(*answer)));
        *exitCode = ExitNoGenerator;
    }
    return std::nullopt;
}

} // namespace

int runRemotePages(const RemoteTarget &target, const QString &command,
                   const std::vector<std::string> &messages) {
    RemoteSession session(target);
    int exitCode = ExitOk;
    if (!openRemote(session, &exitCode))
        return exitCode;
    // *OPC? answers once the reports are written.
    if (!sendAll(session, messages) || !session.complete())
        return lost(session);
    return finishRemote(session, command);
}

int runRemoteSet(const RemoteTarget &target, const SetRequest &request) {
    RemoteSession session(target);
    int exitCode = ExitOk;
    if (!openRemote(session, &exitCode))
        return exitCode;
    if (!sendAll(session, {}))
        return lost(session);
    if (!request.change.controlItem) {
        const std::optional<protocol::StatusReport> report = remoteStatus(session, &exitCode);
        if (!report)
            return exitCode;
        if (protocol::decodeStatus(*report).frontPanelControl)
            complain(QStringLiteral("set: the generator at %1 is under front-panel control and "
                                    "ignores the output setting; add --control software to take "
                                    "control")
                         .arg(target.shown));
    }
    if (!session.send(manualMessage(request.change)) || !session.complete())
        return lost(session);
    return finishRemote(session, QStringLiteral("set"));
}

int runRemoteStatus(const RemoteTarget &target, bool json, bool watch) {
    RemoteSession session(target);
    int exitCode = ExitOk;
    if (!openRemote(session, &exitCode))
        return exitCode;
    if (!sendAll(session, {}))
        return lost(session);
    // The server answers from its last poll, which may predate a Set another command has just
    // written; one poll later the report is one the generator made after it, as the report a
    // local status asks for is. (No *OPC?: it would wait for a counted sweep to end.)
    std::this_thread::sleep_for(FreshStatusWait);
    std::optional<protocol::StatusReport> report = remoteStatus(session, &exitCode);
    if (!report)
        return exitCode;
    if (!watch) {
        if (json) {
            printLine(statusJson(*report));
        } else {
            for (const std::string &line : statusLines(*report))
                printLine(line);
        }
        return ExitOk;
    }

    // As the window: the first report shows "OK" only if its acknowledge bit is 0.
    std::uint8_t lastAckBit = 1;
    const auto print = [&](const protocol::StatusReport &r) {
        if (json) {
            printLine(statusJson(r));
            return;
        }
        const bool ackBit = protocol::decodeStatus(r).ackBit;
        printLine(statusLine(r, status::acknowledge(lastAckBit, ackBit)));
    };
    print(*report);
    InterruptNotifier interrupt;
    QObject::connect(&interrupt, &InterruptNotifier::interrupted,
                     [] { QCoreApplication::exit(ExitOk); });
    QTimer poll;
    poll.setInterval(WatchInterval);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        int code = ExitOk;
        if (const auto next = remoteStatus(session, &code)) {
            print(*next);
            return;
        }
        poll.stop();
        QCoreApplication::exit(code);
    });
    poll.start();
    return QCoreApplication::exec();
}

int runRemoteSweep(const RemoteTarget &target, const std::vector<std::string> &messages,
                   const SweepRequest &request) {
    RemoteSession session(target);
    int exitCode = ExitOk;
    if (!openRemote(session, &exitCode))
        return exitCode;
    const std::optional<std::string> running = session.query("SWE:STAT?");
    if (!running)
        return lost(session);
    // As a generator that another program holds here.
    if (*running == "1") {
        complain(QStringLiteral("the generator at %1 is running a sweep (ABOR stops it)")
                     .arg(target.shown));
        return ExitNoGenerator;
    }
    // A setting refused must not leave INIT to start another client's sweep.
    if (!sendAll(session, messages))
        return lost(session);
    if (const int code = finishRemote(session, QStringLiteral("sweep")); code != ExitOk)
        return code;
    if (!session.send("INIT"))
        return lost(session);
    if (const int code = finishRemote(session, QStringLiteral("sweep")); code != ExitOk)
        return code;

    const bool endless = !request.plan || request.plan->runs == 0;
    bool stopped = false;
    bool interrupted = false;
    InterruptNotifier interrupt;
    QObject::connect(&interrupt, &InterruptNotifier::interrupted, [&] { interrupted = true; });
    const QDeadlineTimer until = request.duration ? QDeadlineTimer(*request.duration)
                                                  : QDeadlineTimer(QDeadlineTimer::Forever);
    while (true) {
        QEventLoop pause;
        QObject::connect(&interrupt, &InterruptNotifier::interrupted, &pause, &QEventLoop::quit);
        const qint64 wait =
            until.isForever() ? SweepPollInterval.count()
                              : std::min<qint64>(SweepPollInterval.count(), until.remainingTime());
        QTimer::singleShot(std::max<qint64>(wait, 0), Qt::PreciseTimer, &pause, &QEventLoop::quit);
        pause.exec();
        if (interrupted || until.hasExpired()) {
            if (!session.send("ABOR"))
                return lost(session);
            stopped = true;
            break;
        }
        const std::optional<std::string> state = session.query("SWE:STAT?");
        if (!state)
            return lost(session);
        if (*state == "0")
            break;
    }
    // Until the last point is written.
    if (!session.complete())
        return lost(session);
    if (const int code = finishRemote(session, QStringLiteral("sweep")); code != ExitOk)
        return code;
    if (endless && !stopped) {
        // Not by this program: the generator went, or another client stopped the sweep.
        if (!remoteStatus(session, &exitCode))
            return exitCode;
        complain(QStringLiteral("the sweep at %1 was stopped by another client").arg(target.shown));
        return ExitNoGenerator;
    }
    return ExitOk;
}

} // namespace dds::cli
