// SPDX-License-Identifier: MIT
#include "cli/sweep_command.h"

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/value_checks.h"
#include "control/page_fields.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"

#include <cmath>
#include <variant>

namespace dds::cli {

namespace {

using control::FieldSpec;
namespace page_fields = control::page_fields;

// Values of dds-ctl's own, not page fields, under the same rule: a duration a timer can
// count in milliseconds, a number of points, of points per run and of runs.
const FieldSpec DurationSpec{"--for", {0.001, 2'000'000, 1}, "s"};
// A whole count read through this spec goes to std::llround in endsOf. A count that passes is at
// least 1, so `--count 0` is refused rather than read as "no limit".
const FieldSpec CountSpec{"--count", {1, 2'000'000'000, 1}, "points", true};
// The upper limit is the plan's own MaxSweepPoints, so a count accepted here also fits the int
// that pointsSweep casts it to. The lower limit is 2 because START and STOP are both points of the
// sweep.
const FieldSpec PointsSpec{
    "--points", {2, static_cast<double>(control::MaxSweepPoints), 2}, "points", true};
// The upper limit stays below 2,147,483,647, the largest 32-bit int, because endsOf casts the
// checked value to int. Raising it past that would overflow the cast.
const FieldSpec RunsSpec{"--runs", {1, 2'000'000'000, 1}, "runs", true};
// Only for the words of a refusal: whether a step is too small or too large is planSweep's.
const FieldSpec LevelStepSpec{"power step", {0, 35, 1}, "dB"};

// The page's names for time and power are the options' here.
const std::string IntervalName = "--interval";
const std::string PowerName = "--power";

// A frequency without a unit is in MHz, as the Sweep page's and `set`'s.
constexpr entry::FrequencyUnit DefaultUnit = entry::FrequencyUnit::MHz;

// Step is the form without an option of its own: formOf falls back to it when none of --points,
// --level and --list is given.
enum class Form { Step, Points, Level, List };

// Returns a reference into the caller's optional, so the arguments must outlive the result. Only
// an option that was not given is refused here. One given with empty text passes and is left to
// the value check that follows.
const std::string &required(const std::optional<std::string> &value, const std::string &name,
                            const FieldSpec &spec) {
    if (!value)
        throw BadInput(name + " is required (allowed: " + allowedText(spec) + ")");
    return *value;
}

// A value checked whole against its spec, in dds-ctl's words.
long double checkedValue(const std::string &name, const std::string &typed, const FieldSpec &spec,
                         std::initializer_list<std::string_view> units) {
    // The 0 is the position of this single value in the one-element list handed to requireAccepted
    // below. stepSweep passes the page's field indexes there instead, because it checks five
    // values at once.
    const TypedValue value = typedValue(0, name, typed, spec, units);
    // This has to come before the conversion: StrToFloat should see only text that its spec has
    // accepted.
    requireAccepted({value}, control::refusalOf(value.number, spec));
    return entry::StrToFloat(value.number);
}

// For the specs whose name is the option itself, so that a refusal says "--count" or "--runs"
// without the caller repeating it.
long double ownValue(const std::string &typed, const FieldSpec &spec,
                     std::initializer_list<std::string_view> units) {
    return checkedValue(spec.name, typed, spec, units);
}

// A value that becomes one or more points: its unit and its shape are checked here, its
// range point by point by planSweep, which names the point.
long double pointValue(const std::string &name, const std::string &typed, const FieldSpec &spec,
                       std::initializer_list<std::string_view> units) {
    const TypedValue value = typedValue(0, name, typed, spec, units);
    std::optional<control::Refusal> refused = control::refusalOf(value.number, spec);
    // Only the range refusal is dropped; text that is no number, or has the wrong shape, is still
    // refused below. With `--level -10 40 5`, the 40 passes here although power ends at 10 dBm,
    // and planSweep then refuses the point it produces.
    if (refused && refused->why == control::RefusalReason::OutOfRange)
        refused.reset();
    requireAccepted({value}, refused);
    // The result must be finite as a double and not just as a long double, because dbmOf and
    // levelSweep narrow it. Where long double has the wider exponent range, a number of 400 digits
    // is finite there but infinite as a double.
    const long double number = entry::StrToFloat(value.number);
    // Hundreds of digits leave no number to plan with, not even a double's.
    if (!std::isfinite(static_cast<double>(number)))
        throw BadInput(name + " '" + typed + "' is out of range (allowed: " + allowedText(spec) +
                       ")");
    return number;
}

// In Hz, from MHz, kHz or Hz as typed (MHz without a unit).
long double hertzOf(const std::string &name, const std::string &typed) {
    // The split only serves to choose the unit. The whole typed text goes on to pointValue, which
    // is told that unit's name and takes it off again itself.
    const Quantity quantity = splitUnit(typed);
    // Letters alone ("abc") are no number rather than a number in a wrong unit.
    const entry::FrequencyUnitInfo *unit = quantity.unit.empty() || quantity.number.empty()
                                               ? &entry::unitInfo(DefaultUnit)
                                               : entry::unitNamed(quantity.unit);
    // Reached only when both a number and a unit were typed and the unit is unknown. Empty units
    // and bare letters were given the default unit above.
    if (!unit) {
        std::string allowed;
        const auto &units = entry::FrequencyUnits;
        // Walks the units from last to first and joins their ranges as a sentence would: nothing
        // before the first, " or " before the final one and ", " before those between, so three
        // units read "A, B or C".
        for (auto u = units.rbegin(); u != units.rend(); ++u)
            allowed += (allowed.empty()         ? ""
                        : u + 1 == units.rend() ? " or "
                                                : ", ") +
                       allowedText(page_fields::manualFrequency(u->unit));
        throw BadInput(name + " '" + typed + "' has a wrong unit (allowed: " + allowed + ")");
    }
    // The spec is the one for the typed unit, so a refusal gives the allowed range in the unit the
    // user wrote.
    const long double value =
        pointValue(name, typed, page_fields::manualFrequency(unit->unit), {unit->name});
    // Scales by the unit's power of ten, in long double to keep the typed digits: 12.5 MHz becomes
    // 12.5 × 10^6 = 12,500,000 Hz, and 250 kHz becomes 250,000 Hz.
    return value * std::pow(10.0L, unit->exponent);
}

// For the two end powers of a level sweep. The range is left to planSweep, and the cast cannot
// overflow because pointValue has already tested the value as a double.
double dbmOf(const std::string &name, const std::string &typed) {
    const FieldSpec power = page_fields::sweepPower();
    return static_cast<double>(pointValue(name, typed, power, {power.unit}));
}

// Uses checkedValue rather than pointValue: an interval is not a point that planSweep would name,
// so its range is enforced here, and the cast to int relies on that.
int intervalOf(const std::string &typed) {
    return static_cast<int>(checkedValue(IntervalName, typed, page_fields::sweepTime(), {"ms"}));
}

// Uses the same words for "-" as readSweepListFile, so a missing dwell and a bad row name their
// source alike.
std::string listSource(const std::string &file) {
    return file == "-" ? "standard input" : file;
}

// `form` completes the sentence: three values with --points give "expected START STOP with
// --points, got 3 argument(s)".
void requireCount(const SweepArguments &arguments, std::size_t count, const std::string &form) {
    if (arguments.positional.size() != count)
        throw BadInput("expected " + form + ", got " + std::to_string(arguments.positional.size()) +
                       " argument(s)");
}

// Which sweep the options ask for; options that belong to another form are refused.
Form formOf(const SweepArguments &arguments) {
    std::vector<std::string> forms;
    if (arguments.points)
        forms.push_back("--points");
    if (arguments.level)
        forms.push_back("--level");
    if (arguments.list)
        forms.push_back("--list");
    // With all three given, only the first two are named, in the order tested above. Past this
    // check at most one form option is set, which the tests below count on.
    if (forms.size() > 1)
        throw BadInput(forms[0] + " and " + forms[1] + " cannot be given together");
    if (arguments.log && !arguments.points)
        throw BadInput("--log goes with --points");
    if (arguments.frequency && !arguments.level)
        throw BadInput("--freq goes with --level");
    if (arguments.power && (arguments.level || arguments.list))
        throw BadInput(arguments.level ? "--power does not go with --level: its points have the "
                                         "powers START to STOP"
                                       : "--power does not go with --list: each row has its power");

    // The counts required here are what let the functions for each form index `positional`
    // directly, and the returned Form guarantees that the option they dereference is set. A new
    // form needs both checks before it is returned.
    if (arguments.points) {
        requireCount(arguments, 2, "START STOP with --points");
        return Form::Points;
    }
    if (arguments.level) {
        requireCount(arguments, 3, "START STOP STEP with --level");
        return Form::Level;
    }
    if (arguments.list) {
        requireCount(arguments, 0, "no arguments with --list");
        return Form::List;
    }
    requireCount(arguments, 3, "START STEP STOP");
    return Form::Step;
}

// The page's own sweep: every value checked the way the page's Start does.
void stepSweep(const SweepArguments &arguments, SweepRequest &request) {
    const FieldSpec time = page_fields::sweepTime();
    const FieldSpec power = page_fields::sweepPower();
    const FieldSpec start = page_fields::sweepStart();
    const FieldSpec step = page_fields::sweepStep();
    const FieldSpec stop = page_fields::sweepStop();
    // Missing options are reported before any typed value is looked at, the interval first.
    const std::string &interval = required(arguments.interval, IntervalName, time);
    const std::string &level = required(arguments.power, PowerName, power);
    const std::vector<std::string> &at = arguments.positional;
    // In the page's order: time, power, start, step, stop.
    const std::vector<TypedValue> values{
        typedValue(control::SweepTimeIndex, IntervalName, interval, time),
        typedValue(control::SweepPowerIndex, PowerName, level, power),
        typedValue(control::SweepStartIndex, start.name, at[0], start),
        typedValue(control::SweepStepIndex, step.name, at[1], step),
        typedValue(control::SweepStopIndex, stop.name, at[2], stop),
    };
    // SweepInputs is filled by position, so this order must match that of `values` above. On the
    // command line the step comes before the stop as well: at[1] is STEP and at[2] is STOP.
    const control::SweepInputs fields{values[0].number, values[1].number, values[2].number,
                                      values[3].number, values[4].number};
    // Stored even though the page's own sweep gets no plan, because pageFields later reads the
    // fields back from here.
    request.definition.what = control::StepSweep{fields};
    const control::SweepStartResult started = control::sweepStart(fields);
    // A refused field is reported first, under the option's name. The test below then handles a
    // start that failed for some other reason, and it also makes the dereference of the interval
    // valid.
    requireAccepted(values, started.refused);
    if (started.error || !started.interval)
        throw BadInput(started.error.value_or("the sweep cannot start"));
    request.interval = *started.interval;
}

control::PointsSweep pointsSweep(const SweepArguments &arguments, int &dwellMs) {
    control::PointsSweep sweep;
    dwellMs = intervalOf(required(arguments.interval, IntervalName, page_fields::sweepTime()));
    const FieldSpec power = page_fields::sweepPower();
    // One power serves all the points, so its range is checked here at once instead of point by
    // point.
    sweep.dbm = static_cast<double>(
        checkedValue(PowerName, required(arguments.power, PowerName, power), power, {power.unit}));
    sweep.points = static_cast<int>(ownValue(*arguments.points, PointsSpec, {}));
    sweep.startHz = hertzOf("start", arguments.positional[0]);
    sweep.stopHz = hertzOf("stop", arguments.positional[1]);
    sweep.spacing =
        arguments.log ? control::SweepSpacing::Logarithmic : control::SweepSpacing::Linear;
    return sweep;
}

control::LevelSweep levelSweep(const SweepArguments &arguments, int &dwellMs) {
    control::LevelSweep sweep;
    dwellMs = intervalOf(required(arguments.interval, IntervalName, page_fields::sweepTime()));
    if (!arguments.frequency)
        throw BadInput("--freq is required with --level (allowed: " +
                       allowedText(page_fields::manualFrequency(DefaultUnit)) + ")");
    sweep.hertz = hertzOf("--freq", *arguments.frequency);
    sweep.startDbm = dbmOf("start power", arguments.positional[0]);
    sweep.stopDbm = dbmOf("stop power", arguments.positional[1]);
    // LevelStepSpec's range never refuses a step, since pointValue drops range refusals. It only
    // supplies the allowed text for other errors. Both "dB" and "dBm" are accepted after the
    // number.
    sweep.stepDbm = static_cast<double>(
        pointValue("power step", arguments.positional[2], LevelStepSpec, {"dB", "dBm"}));
    return sweep;
}

control::ListSweep listSweep(const SweepArguments &arguments, const SweepListReader &readList,
                             int &dwellMs) {
    // Checked before the list is read, so a bad --interval is refused without waiting for standard
    // input.
    if (arguments.interval)
        dwellMs = intervalOf(*arguments.interval);
    SweepList list = readList(*arguments.list);
    // Without --interval dwellMs keeps its initial value, which is acceptable only if each row has
    // its own dwell. One row without a dwell is enough to refuse, and the first such line is
    // named.
    if (list.firstLineWithoutDwell && !arguments.interval)
        throw BadInput("--interval is required: " + listSource(*arguments.list) + " line " +
                       std::to_string(*list.firstLineWithoutDwell) +
                       " has no dwell (allowed: " + allowedText(page_fields::sweepTime()) + ")");
    // The explicit move is needed because a member of a local is not moved implicitly on return;
    // without it the vector of points would be copied.
    return std::move(list.sweep);
}

// --for and --count as the page's sweep has them; --once and --runs give the plan its runs.
int endsOf(const SweepArguments &arguments, SweepRequest &request) {
    // Writes the time and point limits into the request but returns the number of runs, where 0
    // means that neither --once nor --runs was given. Only the two pairs are exclusive: --once may
    // be combined with --count or --for.
    if (arguments.duration && arguments.count)
        throw BadInput("--for and --count cannot be given together");
    if (arguments.duration) {
        const long double seconds =
            ownValue(*arguments.duration, DurationSpec, {DurationSpec.unit});
        // Rounded, not truncated, so that a product just under a whole number does not lose a
        // millisecond: 0.001 s gives 1 ms and 1.2346 s gives 1235 ms. The largest duration,
        // 2,000,000 s, gives 2,000,000,000 ms.
        request.duration = std::chrono::milliseconds(std::llround(seconds * 1000));
    }
    if (arguments.count)
        request.count = std::llround(ownValue(*arguments.count, CountSpec, {}));
    if (arguments.once && arguments.runs)
        throw BadInput("--once and --runs cannot be given together");
    if (arguments.once)
        return 1;
    if (arguments.runs)
        return static_cast<int>(ownValue(*arguments.runs, RunsSpec, {}));
    return 0;
}

} // namespace

// Valid only for a request that holds a StepSweep; for the other forms std::get throws
// std::bad_variant_access. The reference lives as long as the request.
const control::SweepInputs &pageFields(const SweepRequest &request) {
    return std::get<control::StepSweep>(request.definition.what).fields;
}

SweepRequest parseSweep(const SweepArguments &arguments, const SweepListReader &readList) {
    // Must come first: the functions called in the switch index the positional values and
    // dereference options on the strength of this check.
    const Form form = formOf(arguments);
    SweepRequest request;
    control::SweepDefinition &definition = request.definition;
    switch (form) {
    case Form::Step:
        stepSweep(arguments, request);
        break;
    case Form::Points:
        definition.what = pointsSweep(arguments, definition.dwellMs);
        break;
    case Form::Level:
        definition.what = levelSweep(arguments, definition.dwellMs);
        break;
    case Form::List:
        definition.what = listSweep(arguments, readList, definition.dwellMs);
        break;
    }
    // Runs, shape and direction must all be set before isPageSweep and planSweep look at the
    // definition. They separate a planned step sweep from the page's own: `sweep 1 0.5 3` with
    // --once gets a plan, without it the page's rhythm.
    definition.runs = endsOf(arguments, request);
    if (arguments.triangle)
        definition.shape = control::SweepShape::Triangle;
    if (arguments.down)
        definition.direction = control::SweepDirection::Down;
    // The page's own sweep keeps the page's Start, its bytes and its rhythm.
    if (control::isPageSweep(definition))
        return request;

    control::SweepPlanResult planned = control::planSweep(definition);
    // A refusal brings its own message; a missing plan or an empty cycle gets the general one.
    // Past this point the plan has at least one point in its cycle.
    if (planned.refused || !planned.plan || planned.plan->cycle.empty())
        throw BadInput(planned.refused ? planned.refused->message : "the sweep has no points");
    request.plan = std::move(planned.plan);
    return request;
}

namespace {

// The names looked up here must match the options declared in sweepCommand. Qt's isSet warns and
// returns false for an option that was not declared, so a misspelt flag would simply seem not to
// be given.
SweepArguments argumentsOf(const Invocation &invocation) {
    const auto flag = [&](const char *name) {
        return invocation.parser.isSet(QString::fromLatin1(name));
    };
    SweepArguments arguments;
    arguments.positional = invocation.positionalValues();
    arguments.interval = invocation.value("interval");
    arguments.power = invocation.value("power");
    arguments.duration = invocation.value("for");
    arguments.count = invocation.value("count");
    arguments.points = invocation.value("points");
    arguments.log = flag("log");
    arguments.level = flag("level");
    arguments.frequency = invocation.value("freq");
    arguments.list = invocation.value("list");
    arguments.triangle = flag("triangle");
    arguments.down = flag("down");
    arguments.once = flag("once");
    arguments.runs = invocation.value("runs");
    return arguments;
}

// The sweep, until --for has passed, --count points or the runs are sent, or Ctrl-C. A stop
// by time or by Ctrl-C is the page's Stop: no point after it. After the last point of a
// sweep with an end the engine stops by itself and the program waits until that point has
// been written.
int runSweep(const Invocation &invocation) {
    // Parsing comes before openLink, so a bad value or an unreadable list is refused before the
    // generator is opened.
    SweepRequest request = parseSweep(argumentsOf(invocation));
    request.showProgress = !invocation.parser.isSet(QStringLiteral("quiet"));
    auto link = openLink(invocation);
    if (!link)
        return link.error().exitCode;
    return exitCodeOf((*link)->sweep(request));
}

} // namespace

// The bounds of 0 and 3 positional values only span all the forms, from --list with none to the
// step sweep with three; formOf enforces the exact count. The ranges in the help texts are written
// out by hand, so a changed limit has to be changed there too.
CommandSpec sweepCommand() {
    return {
        QStringLiteral("sweep"),
        QStringLiteral("Run a frequency sweep: stepped, by points, of the power, or from a list."),
        QStringLiteral(
            "Runs a sweep until Ctrl-C unless --for, --count, --once or --runs ends it; no point "
            "is sent after a stop. Every point is checked before the first is sent.\n"
            "  sweep START STEP STOP          the Sweep page's sweep (MHz): START at once, then "
            "one step per interval while the next point stays below STOP, then START again\n"
            "  sweep START STOP --points N    N points from START to STOP, both included (MHz, "
            "or give Hz or kHz); --log spaces them logarithmically\n"
            "  sweep --level START STOP STEP --freq F   the power from START to STOP dBm in "
            "steps of STEP dB at the frequency F\n"
            "  sweep --list FILE              the rows of a CSV file, frequency_Hz,power_dBm"
            "[,dwell_ms]: a header row is allowed, at most 10000 rows; a row without a dwell "
            "takes --interval\n"
            "A run goes up and starts again (--triangle: up and back down); --down reverses it. "
            "On a terminal a line shows the point in its run, its frequency, the points sent and "
            "the time since the start.\n"
            "Examples: dds-ctl sweep 1 0.5 3 --interval 100 --power -10 --count 8\n"
            "          dds-ctl sweep 1 100 --points 3 --log --interval 50 --power 0 --once"),
        {
            {QStringLiteral("VALUES"),
             QStringLiteral("START STEP STOP in MHz; START STOP with --points; START STOP STEP "
                            "(dBm, dB) with --level; none with --list."),
             QStringLiteral("START STEP STOP | START STOP --points N | --level START STOP STEP "
                            "--freq F | --list FILE")},
        },
        0,
        3,
        {
            {QStringLiteral("interval"),
             QStringLiteral("Time between two points, 10 to 60000 ms (required, but with --list "
                            "when every row has its dwell)."),
             QStringLiteral("MS")},
            {QStringLiteral("power"),
             QStringLiteral("Output power of every point, -25 to 10 dBm (required for a sweep of "
                            "frequencies)."),
             QStringLiteral("DBM")},
            {QStringLiteral("points"),
             QStringLiteral("From START to STOP in N points, both included, 2 to 10000."),
             QStringLiteral("N")},
            {QStringLiteral("log"), QStringLiteral("With --points: logarithmic spacing.")},
            {QStringLiteral("level"),
             QStringLiteral("Sweep the power: START STOP STEP in dBm, at --freq.")},
            {QStringLiteral("freq"),
             QStringLiteral("With --level: the frequency, MHz (or give Hz or kHz)."),
             QStringLiteral("F")},
            {QStringLiteral("list"),
             QStringLiteral("The points of a CSV file ('-': standard input), rows of "
                            "frequency_Hz,power_dBm[,dwell_ms]."),
             QStringLiteral("FILE")},
            {QStringLiteral("triangle"),
             QStringLiteral("Up and back down, the ends sent once per run.")},
            {QStringLiteral("down"), QStringLiteral("From the last point to the first.")},
            {QStringLiteral("once"), QStringLiteral("One run, then end.")},
            {QStringLiteral("runs"),
             QStringLiteral("This many runs, then end (a triangle ends on its first point)."),
             QStringLiteral("N")},
            {QStringLiteral("for"), QStringLiteral("Stop after this many seconds."),
             QStringLiteral("SECONDS")},
            {QStringLiteral("count"),
             QStringLiteral("Stop after this many points, the first one included."),
             QStringLiteral("N")},
            {QStringLiteral("quiet"), QStringLiteral("No progress line on the terminal.")},
        },
        runSweep,
        true,
    };
}

} // namespace dds::cli
