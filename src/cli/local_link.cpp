// SPDX-License-Identifier: MIT
#include "cli/local_link.h"

#include "cli/command_generator.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_notifier.h"
#include "cli/output.h"
#include "cli/sweep_progress.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <unistd.h>

namespace dds::cli {

namespace {

LinkOutcome outcomeOf(int exitCode) {
    if (exitCode == ExitOk)
        return dds::Done{};
    return dds::Refused{Failure{exitCode}};
}

// Points in one run of the page's own sweep, when it has few enough to be planned.
std::optional<std::int64_t> pageCycle(const control::SweepDefinition &definition) {
    const control::SweepPlanResult planned = control::planSweep(definition);
    if (!planned.plan)
        return std::nullopt;
    return static_cast<std::int64_t>(planned.plan->cycle.size());
}

} // namespace

LocalLink::LocalLink(std::unique_ptr<generator::Generator> generator)
    : generator_(std::move(generator)) {
    exitWhenLost(*generator_);
}

LocalLink::~LocalLink() = default;

QString LocalLink::who() const {
    return QStringLiteral("generator %1").arg(generator_->name());
}

bool LocalLink::needsStatusFor(const control::ManualChange &change) const {
    return change.needsStatus();
}

LinkResult<protocol::StatusReading> LocalLink::status(const QString &hint) {
    protocol::StatusReading reading;
    whenFirstStatus(*generator_, hint, [&reading](const protocol::StatusReport &report) {
        reading = protocol::decodeStatus(report);
        QCoreApplication::exit(ExitOk);
    });
    if (const int exitCode = QCoreApplication::exec(); exitCode != ExitOk)
        return dds::Refused{Failure{exitCode}};
    return reading;
}

int LocalLink::watchStatus(const std::function<void(const protocol::StatusReading &)> &shown) {
    InterruptNotifier interrupt;
    QObject::connect(&interrupt, &InterruptNotifier::interrupted,
                     [] { QCoreApplication::exit(ExitOk); });
    const QMetaObject::Connection reports = QObject::connect(
        generator_.get(), &generator::Generator::statusReceived, generator_.get(),
        [&shown](const protocol::StatusReport &report) { shown(protocol::decodeStatus(report)); });
    const int exitCode = QCoreApplication::exec();
    QObject::disconnect(reports);
    return exitCode;
}

LinkOutcome LocalLink::send(const std::vector<PageSet> &pages) {
    // Each page keeps its rule about the sweep, the status poll and the sweep's Start.
    for (const PageSet &page : pages)
        generator_->apply(page.result);
    exitOnceWritten(*generator_);
    return outcomeOf(QCoreApplication::exec());
}

LinkOutcome LocalLink::sweep(const SweepRun &run) {
    generator::Generator &generator = *generator_;
    const auto *step = std::get_if<control::StepSweep>(&run.definition.what);

    // The count or the runs' end, whichever comes first.
    std::optional<long long> lastPoint = run.count;
    if (run.plan) {
        if (const std::optional<std::size_t> planned = control::plannedPointCount(*run.plan))
            lastPoint = std::min(lastPoint.value_or(std::numeric_limits<long long>::max()),
                                 static_cast<long long>(*planned));
    }

    // Only for a person watching: a script reading stdout gets nothing.
    std::unique_ptr<SweepProgress> progress;
    if (run.showProgress && ::isatty(STDOUT_FILENO)) {
        const std::optional<std::int64_t> cycle =
            run.plan ? static_cast<std::int64_t>(run.plan->cycle.size())
                     : pageCycle(run.definition);
        progress = std::make_unique<SweepProgress>(cycle, lastPoint);
        QObject::connect(&generator, &generator::Generator::sweepPointSent, progress.get(),
                         &SweepProgress::pointSent);
        // Before the link says on the terminal why it ends.
        QObject::connect(&generator, &generator::Generator::connectionChanged, progress.get(),
                         [bar = progress.get()](bool connected) {
                             if (!connected)
                                 bar->breakLine();
                         });
    }

    const auto stopNow = [&generator] {
        generator.stopSweep();
        QCoreApplication::exit(ExitOk);
    };
    InterruptNotifier interrupt;
    QObject::connect(&interrupt, &InterruptNotifier::interrupted, stopNow);
    QTimer duration;
    duration.setSingleShot(true);
    duration.setTimerType(Qt::PreciseTimer);
    QObject::connect(&duration, &QTimer::timeout, stopNow);
    // The engine ends the sweep at the count or after its runs, on its own thread: no point
    // after the last can slip out before this program hears of it.
    if (run.count)
        generator.setSweepPointLimit(*run.count);
    QMetaObject::Connection last;
    if (lastPoint) {
        last = QObject::connect(&generator, &generator::Generator::sweepPointSent, &generator,
                                [&generator, end = *lastPoint](double, qint64 sent) {
                                    if (sent == end)
                                        exitOnceWritten(generator);
                                });
    }
    const auto started = [&]() -> bool {
        if (run.plan)
            return generator.startSweep(*run.plan);
        const std::optional<control::SweepStartResult> page =
            step ? generator.startSweep(step->fields) : std::nullopt;
        return page && page->interval && page->point;
    };
    if (!started()) {
        complain(QStringLiteral("sweep: the sweep cannot start"));
        return dds::Refused{Failure{ExitBadInput}};
    }
    if (run.duration)
        duration.start(*run.duration);
    const int exitCode = QCoreApplication::exec();
    QObject::disconnect(last);
    generator.stopSweep();
    if (progress)
        progress->finish();
    return outcomeOf(exitCode);
}

LinkResult<std::unique_ptr<GeneratorLink>> openLocalLink(const Invocation &invocation) {
    auto generator = takeGenerator(invocation);
    if (!generator)
        return dds::Refused{generator.error()};
    return std::unique_ptr<GeneratorLink>(std::make_unique<LocalLink>(std::move(*generator)));
}

} // namespace dds::cli
