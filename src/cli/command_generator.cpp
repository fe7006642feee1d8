// SPDX-License-Identifier: MIT
#include "cli/command_generator.h"

#include "cli/exit_codes.h"
#include "cli/output.h"
#include "generator/backend_choice.h"
#include "protocol/report_names.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>
#include <vector>

namespace dds::cli {

// Takes the generator a dds-ctl command drives and turns what then happens to it into the exit
// code of the event loop. takeGenerator chooses a backend, builds the generator on the settings
// made here and takes it; a command then waits for its reports to be written (finishWhenWritten)
// or for a status answer (whenFirstStatus). Both waits set a timer from answerWatch against the
// generator's own signals, and a shared flag lets just the first outcome speak and end the loop.
generator::GeneratorSettings commandSettings(const generator::ProgramOptions &options,
                                             std::shared_ptr<device::WireLog> wireLog) {
    generator::GeneratorSettings settings;
    settings.serial = options.serial;
    settings.lockAs = QStringLiteral("dds-ctl");
    settings.pollWhenTaken = true;
    settings.wireLog = std::move(wireLog);
    return settings;
}

// Success is judged by the connection itself; lastTake() is read only afterwards, to word the
// refusal.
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
    case Kind::NoGenerator:
    case Kind::Taken:
        break;
    }
    const QString &serial = generator.settings().serial;
    if (serial.isEmpty())
        return dds::Refused{QStringLiteral("no generator found (USB 16c0:05df)")};
    // Both texts go in with one arg() call, so a "%2" inside the serial the user typed is not
    // filled in as a placeholder.
    return dds::Refused{QStringLiteral("no generator with serial '%1' (attached: %2)")
                            .arg(serial, take.others.isEmpty()
                                             ? QStringLiteral("none")
                                             : take.others.join(QStringLiteral(", ")))};
}

// Gives a taken generator or the exit code to end with. The reason has been printed by then, so a
// caller only passes the code on.
LinkResult<std::unique_ptr<generator::Generator>> takeGenerator(const Invocation &invocation) {
    std::string problem;
    generator::ChosenBackend chosen = generator::chooseBackend(invocation.program, &problem);
    if (!chosen.backend) {
        complain(QString::fromStdString(problem));
        return dds::Refused{Failure{ExitBadInput}};
    }
    auto generator = std::make_unique<generator::Generator>(
        std::move(chosen.backend), commandSettings(invocation.program, chosen.wireLog));
    if (const dds::Outcome<QString> taken = takeNow(*generator); !taken) {
        complain(taken.error());
        return dds::Refused{Failure{ExitNoGenerator}};
    }
    // A warning about the lock does not stop the command: the generator is already taken here.
    if (!generator->lockWarning().isEmpty())
        complain(generator->lockWarning());
    return generator;
}

// Has to be connected before the event loop runs, since QCoreApplication::exit ends a running loop
// only.
void exitWhenLost(generator::Generator &generator) {
    QObject::connect(&generator, &generator::Generator::connectionChanged, &generator,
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
    // The generator is both parent and context, so neither the timer nor late outlives it. late
    // can run more than once, because a report written after the timeout starts the timer again;
    // callers guard it with a flag.
    QObject::connect(timer, &QTimer::timeout, &generator, std::move(late));
    QObject::connect(&generator, &generator::Generator::reportSettled, timer,
                     [timer](const protocol::OutputReport &, bool written) {
                         // The bound is on the gap between two reports, not on the whole queue: a
                         // long queue may take many times AnswerTimeout as long as it keeps
                         // moving. A report that failed does not extend the wait.
                         if (written)
                             timer->start();
                     });
    timer->start();
    return timer;
}

} // namespace

QString unwrittenLine(const generator::WriteTally &tally, bool late) {
    using State = generator::WriteTally::State;
    // Marks are reached in order: every report still waiting comes after the settled ones.
    std::vector<protocol::OutputReport> notWritten = tally.reports(State::NotWritten);
    const std::vector<protocol::OutputReport> waiting = tally.reports(State::Waiting);
    notWritten.insert(notWritten.end(), waiting.begin(), waiting.end());
    const QString seconds = QString::number(AnswerTimeout.count() / 1000);
    if (late && tally.size() == 0)
        return QStringLiteral("the generator does not answer: no report written after %1 s")
            .arg(seconds);
    // With 7 reports, of which 4 are written, 1 failed and 2 still wait, this gives "3 of 7
    // reports".
    const QString count =
        QStringLiteral("%1 of %2 reports").arg(notWritten.size()).arg(tally.size());
    const QString head =
        late ? QStringLiteral("the generator does not answer: %1 not written after %2 s")
                   .arg(count, seconds)
             : QStringLiteral("the generator failed to take %1").arg(count);
    return head + QStringLiteral("; written: ") + namesOf(tally.reports(State::Written)) +
           QStringLiteral("; not written: ") + namesOf(notWritten);
}

void exitOnceWritten(generator::Generator &generator) {
    // Whichever comes first ends the wait; the other finds it over.
    auto over = std::make_shared<bool>(false);
    // A pointer to a pointer, because the watch is made before whenWritten returns the tally. The
    // timer fires from the event loop at the earliest, when the inner pointer has been filled in.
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
            watch->deleteLater();
            // On a loss this returns without ending the loop, so exitWhenLost must be connected
            // too or the loop would run on. A generator that was not held at the start cannot be
            // lost, and its unwritten reports are told below.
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

// The loss handler goes first, as exitOnceWritten leaves that case to it.
int finishWhenWritten(generator::Generator &generator) {
    exitWhenLost(generator);
    exitOnceWritten(generator);
    return QCoreApplication::exec();
}

// Sends no request itself: it counts on one already submitted, as pollWhenTaken in commandSettings
// arranges. The wait has two stages, first for the request to be written, then for the answer.
void whenFirstStatus(generator::Generator &generator, const QString &hint,
                     std::function<void(const protocol::StatusReport &)> answered) {
    // True until an answer or a timeout has ended the wait. The status connection stays for the
    // generator's life, so without this flag each later report would call answered again.
    auto waiting = std::make_shared<bool>(true);
    const QString after = hint.isEmpty() ? QString() : "; " + hint;
    QObject::connect(&generator, &generator::Generator::statusReceived, &generator,
                     [waiting, answered = std::move(answered)](const protocol::StatusReport &r) {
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
    // StatusTimeout counts from the moment the request is settled, not from the call: settled
    // after 1.5 s, the complaint comes at 3.5 s. Deleting the watch ends the first stage, so the
    // two timeouts do not overlap.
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

} // namespace dds::cli
