// SPDX-License-Identifier: MIT
#include "cli/command_runs.h"
#include "cli/command_support.h"
#include "cli/exit_codes.h"
#include "cli/set_request.h"
#include "control/manual_page.h"

#include <QCoreApplication>
#include <QTimer>

namespace dds::cli {

namespace {

void sendSet(GeneratorSession &session, const SetRequest &request,
             const protocol::StatusReading *current) {
    const std::vector<protocol::OutputReport> reports = setReports(request, current);
    if (current && !request.controlGiven && current->frontPanelControl)
        complain(QStringLiteral("set: generator %1 is under front-panel control and ignores the "
                                "output setting; add --control software to take control")
                     .arg(session.name()));
    session.submit(reports);
}

} // namespace

// The Manual page's Set. Settings left out are first read from the generator's status.
int runSet(const Invocation &invocation) {
    const std::vector<std::string> values = invocation.positionalValues();
    const std::optional<std::string> power =
        values.size() > 1 ? std::optional<std::string>(values[1]) : std::nullopt;
    const SetRequest request =
        parseSet(values.at(0), power, invocation.value("clock"), invocation.value("control"));

    int exitCode = ExitOk;
    const std::unique_ptr<GeneratorSession> session = openSession(invocation, &exitCode);
    if (!session)
        return exitCode;
    if (!request.needsStatus()) {
        sendSet(*session, request, nullptr);
        return finishWhenWritten(*session);
    }

    exitWhenLost(*session);
    bool answered = false;
    QObject::connect(session.get(), &GeneratorSession::statusReceived,
                     [&](const protocol::StatusReport &report) {
                         if (answered)
                             return;
                         answered = true;
                         const protocol::StatusReading current = protocol::decodeStatus(report);
                         sendSet(*session, request, &current);
                         exitOnceWritten(*session);
                     });
    QTimer retry;
    QObject::connect(&retry, &QTimer::timeout, [&] {
        if (!answered)
            session->requestStatus();
    });
    retry.start(StatusInterval);
    session->requestStatus();
    QTimer::singleShot(StatusTimeout, session.get(), [&] {
        if (answered)
            return;
        complain(QStringLiteral("generator %1 did not answer the status request within %2 s; "
                                "give POWER, --clock and --control to set without it")
                     .arg(session->name())
                     .arg(StatusTimeout.count() / 1000));
        QCoreApplication::exit(ExitNoGenerator);
    });
    exitCode = QCoreApplication::exec();
    retry.stop();
    session->close();
    return exitCode;
}

} // namespace dds::cli
