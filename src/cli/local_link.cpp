// SPDX-License-Identifier: MIT
#include "cli/local_link.h"

#include "cli/exit_codes.h"
#include "cli/interrupt_notifier.h"
#include "cli/output.h"
#include "cli/sweep_progress.h"
#include "generator/program_options.h"
#include "protocol/report_names.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dds::cli {

// Drives a generator attached to this machine on behalf of one command. takeGenerator takes it or
// says why not, and openLocalLink wraps it in a LocalLink. The link's blocking operations start
// their work, run the Qt event loop and read its exit code as the outcome; finished writes,
// timeouts, Ctrl-C or removal end that loop. Callbacks that compete to end a wait share a flag, so
// the first one wins. writePoint differs: it returns at once and answers later from the event
// loop.
generator::GeneratorSettings commandSettings(const generator::ProgramOptions &options,
                                             std::shared_ptr<device::WireLog> wireLog) {
    generator::GeneratorSettings settings;
    settings.serial = options.serial;
    settings.firstOnly = true;
    settings.lockAs = QStringLiteral("dds-ctl");
    settings.pollWhenTaken = true;
    settings.wireLog = std::move(wireLog);
    return settings;
}

// Whether the take worked is read from isConnected; lastTake serves only to word the refusal.
dds::Outcome<QString> takeNow(generator::Generator &generator) {
    generator.takeNow();
    if (generator.isConnected())
        return dds::Done{};
    using Kind = generator::TakeOutcome::Kind;
    const generator::TakeOutcome &take = generator.lastTake();
    switch (take.kind) {
    case Kind::Busy:
        return dds::Refused{
            QStringLiteral("generator %1 is in use by %2").arg(take.name, take.holder)};
    case Kind::CannotOpen:
        return dds::Refused{take.error};
    // Taken ends in the messages below as well, since isConnected has already answered no.
    case Kind::NoGenerator:
    case Kind::Taken:
        break;
    }
    const QString &serial = generator.settings().serial;
    if (serial.isEmpty())
        return dds::Refused{QStringLiteral("no generator found (USB 16c0:05df)")};
    // Both texts go into one arg call, which fills the markers in a single pass; with chained
    // calls, a serial containing "%2" would itself be filled in.
    return dds::Refused{QStringLiteral("no generator with serial '%1' (attached: %2)")
                            .arg(serial, take.others.isEmpty()
                                             ? QStringLiteral("none")
                                             : take.others.join(QStringLiteral(", ")))};
}

// Returns a generator already held, or a Failure whose reason is on stderr. A backend that cannot
// be chosen counts as bad input, a generator that cannot be taken as ExitNoGenerator.
LinkResult<std::unique_ptr<generator::Generator>> takeGenerator(const Invocation &invocation) {
    dds::Result<generator::ChosenBackend> choice = generator::chooseBackend(invocation.program);
    if (!choice) {
        complain(QString::fromStdString(choice.error()));
        return dds::Refused{Failure{ExitBadInput}};
    }
    generator::ChosenBackend &chosen = *choice;
    auto generator = std::make_unique<generator::Generator>(
        std::move(chosen.backend), commandSettings(invocation.program, chosen.wireLog));
    if (const dds::Outcome<QString> taken = takeNow(*generator); !taken) {
        complain(taken.error());
        return dds::Refused{Failure{ExitNoGenerator}};
    }
    // Only a warning: the generator is held by now and the command goes on.
    if (!generator->lockWarning().isEmpty())
        complain(generator->lockWarning());
    return generator;
}

// The caller may use the returned connection to end the watch, as LostWatch does. Left alone, as
// in finishWhenWritten, it lasts as long as the generator.
QMetaObject::Connection exitWhenLost(generator::Generator &generator) {
    return QObject::connect(&generator, &generator::Generator::connectionChanged, &generator,
                            [](bool connected) {
                                if (connected)
                                    return; // taken again after another device came or went
                                complain(QStringLiteral("the generator was removed"));
                                QCoreApplication::exit(ExitNoGenerator);
                            });
}

namespace {

QString namesOf(const std::vector<protocol::OutputReport> &reports) {
    return reports.empty() ? QStringLiteral("none")
                           : QString::fromStdString(protocol::reportNames(reports));
}

// A timer on the generator, started now and again at every report written, that calls late
// once the generator has taken no report for AnswerTimeout.
QTimer *answerWatch(generator::Generator &generator, std::function<void()> late) {
    auto *timer = new QTimer(&generator);
    timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early, before the bound the message states.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(AnswerTimeout);
    QObject::connect(timer, &QTimer::timeout, &generator, std::move(late));
    // Each written report restarts the full interval, so a long list may take many times
    // AnswerTimeout as long as no single gap reaches it. A report that failed does not restart it.
    // The timer is the connection's context, so deleting the timer also ends the connection.
    QObject::connect(&generator, &generator::Generator::reportSettled, timer,
                     [timer](const protocol::OutputReport &, bool written) {
                         if (written)
                             timer->start();
                     });
    timer->start();
    return timer;
}

} // namespace

// Words a wait that ended badly: late means the generator went silent, otherwise it refused
// reports. Failed and waiting reports are counted together, so with 3 written, 1 failed and 1
// waiting the line says "2 of 5 reports".
QString unwrittenLine(const generator::WriteTally &tally, bool late) {
    using State = generator::WriteTally::State;
    // Marks are reached in order: every report still waiting comes after the settled ones.
    std::vector<protocol::OutputReport> notWritten = tally.reports(State::NotWritten);
    const std::vector<protocol::OutputReport> waiting = tally.reports(State::Waiting);
    notWritten.insert(notWritten.end(), waiting.begin(), waiting.end());
    // Integer division keeps whole seconds only: a bound of 2500 ms would read as 2.
    const QString seconds = QString::number(AnswerTimeout.count() / 1000);
    // An empty tally has no count and no names to give, so this message stands alone.
    if (late && tally.size() == 0)
        return QStringLiteral("the generator does not answer: no report written after %1 s")
            .arg(seconds);
    const QString count =
        QStringLiteral("%1 of %2 reports").arg(notWritten.size()).arg(tally.size());
    const QString head =
        late ? QStringLiteral("the generator does not answer: %1 not written after %2 s")
                   .arg(count, seconds)
             : QStringLiteral("the generator failed to take %1").arg(count);
    return head + QStringLiteral("; written: ") + namesOf(tally.reports(State::Written)) +
           QStringLiteral("; not written: ") + namesOf(notWritten);
}

// Returns at once; the outcome comes as the event loop's exit code. It needs exitWhenLost in
// force, because on a removal the callback below returns without ending the loop itself.
void exitOnceWritten(generator::Generator &generator) {
    // Whichever comes first ends the wait; the other finds it over.
    auto over = std::make_shared<bool>(false);
    // A pointer to a pointer, because the watch is made before whenWritten returns the tally. The
    // watch reads it only when its timer fires in the event loop, after the assignment below.
    auto tally = std::make_shared<std::shared_ptr<const generator::WriteTally>>();
    QTimer *watch = answerWatch(generator, [over, tally] {
        if (std::exchange(*over, true))
            return;
        complain(unwrittenLine(**tally, true));
        QCoreApplication::exit(ExitNoGenerator);
    });
    // Lost while they were written: exitWhenLost has said so and ended with ExitNoGenerator.
    *tally =
        generator.whenWritten(&generator, [&generator, over, watch, held = generator.isConnected()](
                                              const generator::WriteTally &written) {
            // The timer goes only when control is back in the event loop; should it still fire
            // before that, the flag makes it do nothing.
            watch->deleteLater();
            // held was noted when the wait began, so this tells a generator lost meanwhile from
            // one that was not connected to begin with, for which the tally's message is still
            // printed.
            if (std::exchange(*over, true) || (held && !generator.isConnected()))
                return;
            if (written.allWritten()) {
                QCoreApplication::exit(ExitOk);
                return;
            }
            complain(unwrittenLine(written, false));
            QCoreApplication::exit(ExitNoGenerator);
        });
}

int finishWhenWritten(generator::Generator &generator) {
    // Connected before the wait begins, since exitOnceWritten leaves it to this watch to end the
    // loop on a removal.
    exitWhenLost(generator);
    exitOnceWritten(generator);
    return QCoreApplication::exec();
}

// Submits no request itself, it only listens. Two bounds follow each other: answerWatch until the
// request is written, then StatusTimeout for the answer. The report and both timeouts share one
// flag, and whichever clears it first decides the outcome.
void whenFirstStatus(generator::Generator &generator, const QString &hint,
                     std::function<void(const protocol::StatusReport &)> answered) {
    auto waiting = std::make_shared<bool>(true);
    const QString after = hint.isEmpty() ? QString() : "; " + hint;
    QObject::connect(&generator, &generator::Generator::statusReceived, &generator,
                     [waiting, answered = std::move(answered)](const protocol::StatusReport &r) {
                         // Further status reports may come over the same connection; only the
                         // first one reaches answered.
                         if (!std::exchange(*waiting, false))
                             return;
                         answered(r);
                     });
    // A device may hold the request a while before it takes it; the answer follows soon
    // after that.
    QTimer *watch = answerWatch(generator, [waiting, after] {
        if (!std::exchange(*waiting, false))
            return;
        complain(QStringLiteral("the generator does not answer: the status request not written "
                                "after %1 s")
                     .arg(AnswerTimeout.count() / 1000) +
                 after);
        QCoreApplication::exit(ExitNoGenerator);
    });
    // The time for the answer starts to count only here, so a request that was slow to be written
    // does not use up any of it.
    generator.whenWritten(&generator, [&generator, waiting, after, watch] {
        watch->deleteLater();
        QTimer::singleShot(
            StatusTimeout, Qt::PreciseTimer, &generator, [waiting, after, name = generator.name()] {
                if (!std::exchange(*waiting, false))
                    return;
                complain(
                    QStringLiteral("generator %1 did not answer the status request within %2 s")
                        .arg(name)
                        .arg(StatusTimeout.count() / 1000) +
                    after);
                QCoreApplication::exit(ExitNoGenerator);
            });
    });
}

namespace {

// Whoever ended the loop with another code has already printed the reason, so the code alone is
// kept.
LinkOutcome outcomeOf(int exitCode) {
    if (exitCode == ExitOk)
        return dds::Done{};
    return dds::Refused{Failure{exitCode}};
}

// Points in one run of the page's own sweep, when it has few enough to be planned.
std::optional<std::int64_t> pageCycle(const control::SweepDefinition &definition) {
    // The plan is made only to learn its length and is then dropped; the page's sweep does not run
    // from it. No plan means that the progress display gets no cycle length.
    const control::SweepPlanResult planned = control::planSweep(definition);
    if (!planned.plan)
        return std::nullopt;
    return static_cast<std::int64_t>(planned.plan->cycle.size());
}

} // namespace

namespace {

// exitWhenLost while an operation runs.
class LostWatch {
public:
    explicit LostWatch(generator::Generator &generator) : lost_(exitWhenLost(generator)) {}
    // The generator outlives a single operation. A watch left behind would add its own message to
    // that of the next operation when the generator is removed.
    ~LostWatch() { QObject::disconnect(lost_); }
    // A copy would cut the shared connection as soon as it was destroyed, while the first watch
    // still counts on it.
    LostWatch(const LostWatch &) = delete;
    LostWatch &operator=(const LostWatch &) = delete;

private:
    QMetaObject::Connection lost_;
};

} // namespace

LocalLink::LocalLink(std::unique_ptr<generator::Generator> generator)
    : generator_(std::move(generator)) {}

LocalLink::~LocalLink() = default;

QString LocalLink::who() const {
    return QStringLiteral("generator %1").arg(generator_->name());
}

bool LocalLink::needsStatusFor(const control::ManualChange &change) const {
    return change.needsStatus();
}

LinkResult<protocol::StatusReading> LocalLink::status(const QString &hint) {
    const LostWatch lost(*generator_);
    // Filled by the callback while the loop below runs, and returned only if the loop ended with
    // ExitOk.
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
    const LostWatch lost(*generator_);
    // Lives only as long as this call; its destructor puts the default signal handlers back.
    InterruptNotifier interrupt;
    QObject::connect(&interrupt, &InterruptNotifier::interrupted,
                     [] { QCoreApplication::exit(ExitOk); });
    const QMetaObject::Connection reports = QObject::connect(
        generator_.get(), &generator::Generator::statusReceived, generator_.get(),
        [&shown](const protocol::StatusReport &report) { shown(protocol::decodeStatus(report)); });
    const int exitCode = QCoreApplication::exec();
    // shown is captured by reference and belongs to the caller, so the connection must not outlast
    // this call.
    QObject::disconnect(reports);
    return exitCode;
}

LinkOutcome LocalLink::send(const std::vector<PageSet> &pages) {
    const LostWatch lost(*generator_);
    // Each page keeps its rule about the sweep, the status poll and the sweep's Start.
    for (const PageSet &page : pages)
        generator_->apply(page.result);
    // One wait after the last page covers the reports of all the pages.
    exitOnceWritten(*generator_);
    return outcomeOf(QCoreApplication::exec());
}

LinkOutcome LocalLink::sweep(const SweepRun &run) {
    generator::Generator &generator = *generator_;
    const auto *step = std::get_if<control::StepSweep>(&run.definition.what);

    // The count or the runs' end, whichever comes first.
    std::optional<long long> lastPoint = run.count;
    // The smaller bound wins: a count of 50 with a plan of 30 points ends at 30, and without a
    // count the plan's 30 stands. If neither gives a number, lastPoint stays empty and the sweep
    // runs until --for, Ctrl-C or a removal.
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
    // Has to stay below the progress connections: Qt calls a signal's slots in the order they were
    // connected, and the bar must break its line before the removal message is printed.
    const LostWatch lost(generator);

    // Shared by Ctrl-C and --for: both are regular ends of a sweep and give ExitOk.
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
        // Connected before the sweep starts, so that even the point of a one-point sweep is seen.
        // Testing for equality sets up the final wait once: with a limit of 30, the signal that
        // carries 30 starts it, and the loop ends when that point is written.
        last = QObject::connect(&generator, &generator::Generator::sweepPointSent, &generator,
                                [&generator, end = *lastPoint](double, qint64 sent) {
                                    if (sent == end)
                                        exitOnceWritten(generator);
                                });
    }
    // A plan takes precedence over the page's fields. With no plan and a definition that is not a
    // StepSweep, page stays empty and the sweep counts as not started; a page start counts only
    // when it yields both an interval and a point.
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
    // Started after the sweep, so --for measures the sweep alone and is not set going for one that
    // could not start.
    if (run.duration)
        duration.start(*run.duration);
    const int exitCode = QCoreApplication::exec();
    // The connection hangs on the generator, which outlives this call; left in place, it would set
    // up an exit during a later sweep.
    QObject::disconnect(last);
    // Covers the ends that did not pass through stopNow, such as a removal or a report that was
    // not written.
    generator.stopSweep();
    if (progress)
        progress->finish();
    return outcomeOf(exitCode);
}

// Does not run the event loop. written is called once, with Done or with a Failure whose reason
// has been printed.
void LocalLink::writePoint(const control::PlannedPoint &point,
                           std::function<void(LinkOutcome)> written) {
    generator::Generator &generator = *generator_;
    // Whichever comes first, written or given up, answers; the other finds it over.
    const auto answer = [over = std::make_shared<bool>(false),
                         written = std::move(written)](LinkOutcome outcome) {
        // Each callback holds its own copy of this lambda, but the copies share the flag through
        // its pointer, so only the first answer gets through.
        if (!std::exchange(*over, true))
            written(std::move(outcome));
    };
    if (!generator.submit({point.report})) {
        complain(QStringLiteral("the generator was removed"));
        // A zero timer puts the answer off to the event loop, so the caller never sees written run
        // inside its own call to writePoint.
        QTimer::singleShot(0, &generator,
                           [answer] { answer(dds::Refused{Failure{ExitNoGenerator}}); });
        return;
    }
    // Filled in after the watch is made, as in exitOnceWritten.
    auto tally = std::make_shared<std::shared_ptr<const generator::WriteTally>>();
    QTimer *watch = answerWatch(generator, [answer, tally] {
        complain(unwrittenLine(**tally, true));
        answer(dds::Refused{Failure{ExitNoGenerator}});
    });
    *tally = generator.whenWritten(
        &generator, [&generator, answer, watch](const generator::WriteTally &tally) {
            watch->deleteLater();
            if (tally.allWritten()) {
                answer(dds::Done{});
                return;
            }
            // No LostWatch is set up here, so a removal has to be told from a failed write at this
            // point.
            complain(generator.isConnected() ? unwrittenLine(tally, false)
                                             : QStringLiteral("the generator was removed"));
            answer(dds::Refused{Failure{ExitNoGenerator}});
        });
}

LinkResult<std::unique_ptr<GeneratorLink>> openLocalLink(const Invocation &invocation) {
    // A failure has been reported by takeGenerator already and is passed on with its exit code.
    auto generator = takeGenerator(invocation);
    if (!generator)
        return dds::Refused{generator.error()};
    // From here the link owns the generator. The pointer is converted to the base type first,
    // since that is what the result holds.
    return std::unique_ptr<GeneratorLink>(std::make_unique<LocalLink>(std::move(*generator)));
}

} // namespace dds::cli
