// SPDX-License-Identifier: MIT
#include "cli/command_runs.h"
#include "cli/command_support.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_notifier.h"
#include "cli/sweep_request.h"
#include "cli/sweep_runner.h"

#include <QCoreApplication>
#include <QTimer>

namespace dds::cli {

// The Sweep page's Start, until --for has passed, --count points are sent, or Ctrl-C. A stop
// by time or by Ctrl-C is the page's Stop: no point after it. After the count's last point
// the program waits until it has been written.
int runSweep(const Invocation &invocation) {
    const std::vector<std::string> values = invocation.positionalValues();
    const SweepRequest request =
        parseSweep({values.at(0), values.at(1), values.at(2), invocation.value("interval"),
                    invocation.value("power"), invocation.value("for"), invocation.value("count")});

    int exitCode = ExitOk;
    const std::unique_ptr<GeneratorSession> session = openSession(invocation, &exitCode);
    if (!session)
        return exitCode;
    exitWhenLost(*session);

    SweepRunner sweep(*session);
    const auto stopNow = [&] {
        sweep.stop();
        QCoreApplication::exit(ExitOk);
    };
    InterruptNotifier interrupt;
    QObject::connect(&interrupt, &InterruptNotifier::interrupted, stopNow);
    if (request.duration)
        QTimer::singleShot(*request.duration, Qt::PreciseTimer, &sweep, stopNow);
    if (request.count) {
        QObject::connect(&sweep, &SweepRunner::pointSent, [&](std::int64_t sent) {
            if (sent < *request.count)
                return;
            sweep.finish();
            exitOnceWritten(*session);
        });
    }
    if (!sweep.start(request.inputs)) {
        complain(QStringLiteral("sweep: the sweep cannot start"));
        return ExitBadInput;
    }
    exitCode = QCoreApplication::exec();
    sweep.stop();
    session->close();
    return exitCode;
}

} // namespace dds::cli
