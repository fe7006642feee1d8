// SPDX-License-Identifier: MIT
#include "cli/command_generator.h"

#include "cli/exit_codes.h"
#include "cli/output.h"
#include "generator/backend_choice.h"

#include <QCoreApplication>
#include <QTimer>

namespace dds::cli {

generator::GeneratorSettings commandSettings(const generator::ProgramOptions &options,
                                             std::shared_ptr<device::WireLog> wireLog) {
    generator::GeneratorSettings settings;
    settings.serial = options.serial;
    settings.lockAs = QStringLiteral("dds-ctl");
    settings.pollWhenTaken = true;
    settings.wireLog = std::move(wireLog);
    return settings;
}

QString takeNow(generator::Generator &generator) {
    generator.takeNow();
    if (generator.isConnected())
        return {};
    using Kind = generator::TakeOutcome::Kind;
    const generator::TakeOutcome &take = generator.lastTake();
    switch (take.kind) {
    case Kind::Busy:
        return QStringLiteral("generator %1 is in use by %2").arg(take.name, take.holder);
    case Kind::CannotOpen:
        return take.error;
    case Kind::NoGenerator:
    case Kind::Taken:
        break;
    }
    const QString &serial = generator.settings().serial;
    if (serial.isEmpty())
        return QStringLiteral("no generator found (USB 16c0:05df)");
    return QStringLiteral("no generator with serial '%1' (attached: %2)")
        .arg(serial, take.others.isEmpty() ? QStringLiteral("none")
                                           : take.others.join(QStringLiteral(", ")));
}

std::unique_ptr<generator::Generator> takeGenerator(const Invocation &invocation, int *exitCode) {
    std::string problem;
    generator::ChosenBackend chosen = generator::chooseBackend(invocation.program, &problem);
    if (!chosen.backend) {
        complain(QString::fromStdString(problem));
        *exitCode = ExitBadInput;
        return nullptr;
    }
    auto generator = std::make_unique<generator::Generator>(
        std::move(chosen.backend), commandSettings(invocation.program, chosen.wireLog));
    if (const QString why = takeNow(*generator); !why.isEmpty()) {
        complain(why);
        *exitCode = ExitNoGenerator;
        return nullptr;
    }
    if (!generator->lockWarning().isEmpty())
        complain(generator->lockWarning());
    *exitCode = ExitOk;
    return generator;
}

void exitWhenLost(generator::Generator &generator) {
    QObject::connect(&generator, &generator::Generator::connectionChanged, &generator,
                     [](bool connected) {
                         if (connected)
                             return; // taken again after another device came or went
                         complain(QStringLiteral("the generator was removed"));
                         QCoreApplication::exit(ExitNoGenerator);
                     });
}

void exitOnceWritten(generator::Generator &generator) {
    // Lost while they were written: exitWhenLost has said so and ended with ExitNoGenerator.
    generator.whenWritten(&generator, [&generator, held = generator.isConnected()] {
        if (held && !generator.isConnected())
            return;
        QCoreApplication::exit(ExitOk);
    });
    QTimer::singleShot(WriteTimeout, &generator, [name = generator.name()] {
        complain(QStringLiteral("generator %1 did not take the reports within %2 s")
                     .arg(name)
                     .arg(WriteTimeout.count() / 1000));
        QCoreApplication::exit(ExitNoGenerator);
    });
}

int finishWhenWritten(generator::Generator &generator) {
    exitWhenLost(generator);
    exitOnceWritten(generator);
    return QCoreApplication::exec();
}

int applyAndFinish(const Invocation &invocation, const control::PageResult &result) {
    int exitCode = ExitOk;
    const std::unique_ptr<generator::Generator> generator = takeGenerator(invocation, &exitCode);
    if (!generator)
        return exitCode;
    generator->apply(result);
    return finishWhenWritten(*generator);
}

void whenFirstStatus(generator::Generator &generator, const QString &hint,
                     std::function<void(const protocol::StatusReport &)> answered) {
    auto waiting = std::make_shared<bool>(true);
    QObject::connect(&generator, &generator::Generator::statusReceived, &generator,
                     [waiting, answered = std::move(answered)](const protocol::StatusReport &r) {
                         if (!*waiting)
                             return;
                         *waiting = false;
                         answered(r);
                     });
    QTimer::singleShot(StatusTimeout, &generator, [waiting, hint, name = generator.name()] {
        if (!*waiting)
            return;
        complain(QStringLiteral("generator %1 did not answer the status request within %2 s")
                     .arg(name)
                     .arg(StatusTimeout.count() / 1000) +
                 (hint.isEmpty() ? QString() : "; " + hint));
        QCoreApplication::exit(ExitNoGenerator);
    });
}

} // namespace dds::cli
