// SPDX-License-Identifier: MIT
#include "cli/command_support.h"

#include "cli/exit_codes.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace dds::cli {

// Prints messages and results, opens a generator session, and waits in the Qt event loop until its
// reports are written. openSession must succeed first; finishWhenWritten then connects the
// handlers for loss, completion and timeout, and the one that calls exit first sets the exit code.
void complain(const QString &message) {
    std::fprintf(stderr, "dds-ctl: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

void printLine(const std::string &line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Sets *exitCode on every path; a session warning is printed but still counts as success.
std::unique_ptr<GeneratorSession> openSession(const Invocation &invocation, int *exitCode) {
    std::string problem;
    std::unique_ptr<device::HidBackend> backend = makeBackend(invocation.backend, &problem);
    if (!backend) {
        complain(QString::fromStdString(problem));
        *exitCode = ExitBadInput;
        return nullptr;
    }
    auto session = std::make_unique<GeneratorSession>(std::move(backend));
    if (session->open(invocation.serial) != GeneratorSession::OpenResult::Opened) {
        complain(session->error());
        *exitCode = ExitNoGenerator;
        return nullptr;
    }
    if (!session->warning().isEmpty())
        complain(session->warning());
    *exitCode = ExitOk;
    return session;
}

void exitWhenLost(GeneratorSession &session) {
    QObject::connect(&session, &GeneratorSession::lost, &session, [] {
        complain(QStringLiteral("the generator was removed"));
        QCoreApplication::exit(ExitNoGenerator);
    });
}

void exitOnceWritten(GeneratorSession &session) {
    session.whenWritten([] { QCoreApplication::exit(ExitOk); });
    // A single limit for all reports together: it starts now and is not renewed as reports are
    // written. The session is the context, so the timer cannot fire after its destruction.
    QTimer::singleShot(WriteTimeout, &session, [&session] {
        complain(QStringLiteral("generator %1 did not take the reports within %2 s")
                     .arg(session.name())
                     .arg(WriteTimeout.count() / 1000));
        QCoreApplication::exit(ExitNoGenerator);
    });
}

int finishWhenWritten(GeneratorSession &session) {
    exitWhenLost(session);
    exitOnceWritten(session);
    const int code = QCoreApplication::exec();
    // Closed after the loop has ended, since the handlers use the session while it runs.
    session.close();
    return code;
}

} // namespace dds::cli
