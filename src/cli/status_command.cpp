// SPDX-License-Identifier: MIT
#include "cli/command_runs.h"
#include "cli/command_support.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_notifier.h"
#include "cli/status_output.h"
#include "protocol/report_codec.h"
#include "status/status_texts.h"

#include <QCoreApplication>
#include <QTimer>

namespace dds::cli {

// One status report printed, or with --watch one line per report at the window's 500 ms
// rhythm until Ctrl-C.
int runStatus(const Invocation &invocation) {
    const bool json = invocation.parser.isSet(QStringLiteral("json"));
    const bool watch = invocation.parser.isSet(QStringLiteral("watch"));
    int exitCode = ExitOk;
    const std::unique_ptr<GeneratorSession> session = openSession(invocation, &exitCode);
    if (!session)
        return exitCode;
    exitWhenLost(*session);

    // Ctrl-C is how a watch ends; a single request is left to the default action.
    std::unique_ptr<InterruptNotifier> interrupt;
    if (watch) {
        interrupt = std::make_unique<InterruptNotifier>();
        QObject::connect(interrupt.get(), &InterruptNotifier::interrupted,
                         [] { QCoreApplication::exit(ExitOk); });
    }

    // As in the window: the first report shows "OK" only if its acknowledge bit is 0.
    std::uint8_t lastAckBit = 1;
    bool answered = false;
    QObject::connect(session.get(), &GeneratorSession::statusReceived,
                     [&](const protocol::StatusReport &report) {
                         if (answered && !watch)
                             return; // a second answer before the loop has ended
                         answered = true;
                         if (json) {
                             printLine(statusJson(report));
                         } else if (watch) {
                             const bool ackBit = protocol::decodeStatus(report).ackBit;
                             printLine(statusLine(report, status::acknowledge(lastAckBit, ackBit)));
                         } else {
                             for (const std::string &line : statusLines(report))
                                 printLine(line);
                         }
                         if (!watch)
                             QCoreApplication::exit(ExitOk);
                     });

    // Without --watch the request is repeated at the same rhythm until an answer comes.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { session->requestStatus(); });
    poll.start(StatusInterval);
    session->requestStatus();
    if (!watch) {
        QTimer::singleShot(StatusTimeout, session.get(), [&] {
            if (answered)
                return;
            complain(QStringLiteral("generator %1 did not answer the status request within %2 s")
                         .arg(session->name())
                         .arg(StatusTimeout.count() / 1000));
            QCoreApplication::exit(ExitNoGenerator);
        });
    }
    exitCode = QCoreApplication::exec();
    poll.stop();
    session->close();
    return exitCode;
}

} // namespace dds::cli
