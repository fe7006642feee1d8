// SPDX-License-Identifier: MIT
#include "cli/sweep_command.h"

#include "cli/command_generator.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_notifier.h"
#include "cli/output.h"
#include "cli/value_checks.h"
#include "control/page_fields.h"
#include "entry/number_text.h"

#include <QCoreApplication>
#include <QTimer>
#include <cmath>

namespace dds::cli {

namespace {

using control::FieldSpec;
namespace page_fields = control::page_fields;

// Values of dds-ctl's own, not page fields, under the same rule: a duration a timer can
// count in milliseconds, and a number of points.
const FieldSpec DurationSpec{"--for", {0.001, 2'000'000, 1}, "s"};
const FieldSpec CountSpec{"--count", {1, 2'000'000'000, 1}, "points", true};

// The page's names for time and power are the options' here.
const std::string IntervalName = "--interval";
const std::string PowerName = "--power";

const std::string &required(const std::optional<std::string> &value, const std::string &name,
                            const FieldSpec &spec) {
    if (!value)
        throw BadInput(name + " is required (allowed: " + allowedText(spec) + ")");
    return *value;
}

long double ownValue(const std::string &typed, const FieldSpec &spec,
                     std::initializer_list<std::string_view> units) {
    const TypedValue value = typedValue(0, spec.name, typed, spec, units);
    requireAccepted({value}, control::refusalOf(value.number, spec));
    return entry::StrToFloat(value.number);
}

} // namespace

SweepRequest parseSweep(const SweepArguments &arguments) {
    SweepRequest request;
    const FieldSpec time = page_fields::sweepTime();
    const FieldSpec power = page_fields::sweepPower();
    const FieldSpec start = page_fields::sweepStart();
    const FieldSpec step = page_fields::sweepStep();
    const FieldSpec stop = page_fields::sweepStop();
    const std::string &interval = required(arguments.interval, IntervalName, time);
    const std::string &level = required(arguments.power, PowerName, power);
    // In the page's order: time, power, start, step, stop.
    const std::vector<TypedValue> values{
        typedValue(control::SweepTimeIndex, IntervalName, interval, time),
        typedValue(control::SweepPowerIndex, PowerName, level, power),
        typedValue(control::SweepStartIndex, start.name, arguments.start, start),
        typedValue(control::SweepStepIndex, step.name, arguments.step, step),
        typedValue(control::SweepStopIndex, stop.name, arguments.stop, stop),
    };
    request.inputs = {values[0].number, values[1].number, values[2].number, values[3].number,
                      values[4].number};

    if (arguments.duration && arguments.count)
        throw BadInput("--for and --count cannot be given together");
    if (arguments.duration) {
        const long double seconds =
            ownValue(*arguments.duration, DurationSpec, {DurationSpec.unit});
        request.duration = std::chrono::milliseconds(std::llround(seconds * 1000));
    }
    if (arguments.count)
        request.count = std::llround(ownValue(*arguments.count, CountSpec, {}));

    const control::SweepStartResult started = control::sweepStart(request.inputs);
    requireAccepted(values, started.refused);
    if (started.error || !started.interval)
        throw BadInput(started.error.value_or("the sweep cannot start"));
    request.interval = *started.interval;
    return request;
}

namespace {

// The Sweep page's Start, until --for has passed, --count points are sent, or Ctrl-C. A stop
// by time or by Ctrl-C is the page's Stop: no point after it. After the count's last point
// the sweep ends by itself and the program waits until that point has been written.
int runSweep(const Invocation &invocation) {
    const std::vector<std::string> values = invocation.positionalValues();
    const SweepRequest request =
        parseSweep({values.at(0), values.at(1), values.at(2), invocation.value("interval"),
                    invocation.value("power"), invocation.value("for"), invocation.value("count")});

    int exitCode = ExitOk;
    const std::unique_ptr<generator::Generator> generator = takeGenerator(invocation, &exitCode);
    if (!generator)
        return exitCode;
    exitWhenLost(*generator);

    generator::SweepEngine &sweep = generator->sweep();
    const auto stopNow = [&sweep] {
        sweep.stop();
        QCoreApplication::exit(ExitOk);
    };
    InterruptNotifier interrupt;
    QObject::connect(&interrupt, &InterruptNotifier::interrupted, stopNow);
    if (request.duration)
        QTimer::singleShot(*request.duration, Qt::PreciseTimer, generator.get(), stopNow);
    if (request.count) {
        // The engine ends the sweep at the count, on its own thread: no point after the last
        // can slip out before this program hears of it.
        sweep.setPointLimit(*request.count);
        QObject::connect(&sweep, &generator::SweepEngine::pointSent, generator.get(),
                         [&](double, qint64 sent) {
                             if (sent == *request.count)
                                 exitOnceWritten(*generator);
                         });
    }
    const control::SweepStartResult started = sweep.start(request.inputs);
    if (!started.interval || !started.point) {
        complain(QStringLiteral("sweep: the sweep cannot start"));
        return ExitBadInput;
    }
    exitCode = QCoreApplication::exec();
    sweep.stop();
    return exitCode;
}

} // namespace

CommandSpec sweepCommand() {
    return {
        QStringLiteral("sweep"),
        QStringLiteral("Run a stepped frequency sweep."),
        QStringLiteral(
            "Runs the Sweep page's sweep: START at once, then one step per interval while the "
            "next point stays below STOP, then START again. Runs until Ctrl-C unless --for or "
            "--count ends it; no point is sent after a stop. Frequencies in MHz. Example: "
            "dds-ctl sweep 1 0.5 3 --interval 100 --power -10 --count 8"),
        {
            {QStringLiteral("START"), QStringLiteral("First frequency, 1 to 200 MHz."), {}},
            {QStringLiteral("STEP"), QStringLiteral("Step, 0.0000001 to 200 MHz."), {}},
            {QStringLiteral("STOP"),
             QStringLiteral("Bound every point stays below, 1 to 200 MHz."),
             {}},
        },
        3,
        3,
        {
            {QStringLiteral("interval"),
             QStringLiteral("Time between two points, 10 to 60000 ms (required)."),
             QStringLiteral("MS")},
            {QStringLiteral("power"),
             QStringLiteral("Output power of every point, -25 to 10 dBm (required)."),
             QStringLiteral("DBM")},
            {QStringLiteral("for"), QStringLiteral("Stop after this many seconds."),
             QStringLiteral("SECONDS")},
            {QStringLiteral("count"),
             QStringLiteral("Stop after this many points, the first one included."),
             QStringLiteral("N")},
        },
        runSweep,
    };
}

} // namespace dds::cli
