// SPDX-License-Identifier: MIT
#include "cli/response_command.h"

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_notifier.h"
#include "cli/output.h"
#include "cli/sweep_command.h"
#include "cli/value_checks.h"
#include "entry/number_text.h"
#include "plot/plot_file.h"
#include "plot/response_plot.h"
#include "response/response_csv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace dds::cli {

namespace {

using control::FieldSpec;

// The numbers are the least and greatest value and the default that the help states. parseResponse
// reads a spec only for an option that was given, so without one the initial values of
// request.settings and request.detector hold; the help text in responseCommand repeats the numbers
// and has to change with them.
const FieldSpec SettleSpec{
    "--settle", {0, static_cast<double>(response::MaxSettle.count()), 50}, "ms", true};
const FieldSpec AverageSpec{
    "--average", {1, static_cast<double>(response::MaxAverage), 1}, "readings", true};
const FieldSpec TimeoutSpec{"--meter-timeout", {1, 600'000, 2000}, "ms", true};
// The plan's dwell is no part of a response (the settle time is); a point sent through a
// server's list still needs one, the shortest.
const std::string PlanInterval = std::to_string(control::MinDwellMs);

// Compared in measured() with the time since the last line drawn, not since the last point.
constexpr std::chrono::milliseconds ProgressInterval{100};
// The plot file's size in pixels (an SVG's too), the correction curve's width and a little
// more height for the dB scale.
constexpr QSize PlotSize{900, 560};
// With its dashes, as drawsPlot compares it with raw arguments; argumentsOf asks the parser for
// "plot" without them.
const QString PlotOption = QStringLiteral("--plot");
// Points hold their frequency in millihertz: 12,500,000,000 mHz divided by this is 12.5 MHz.
constexpr double MillihertzPerMegahertz = 1e9;

// The text is split into number and unit and held against the spec's limits before it is
// converted. The result is a long double, which callers cast to the integer type they need.
long double ownValue(const std::string &typed, const FieldSpec &spec) {
    const TypedValue value = typedValue(0, spec.name, typed, spec, {spec.unit});
    requireAccepted({value}, control::refusalOf(value.number, spec));
    return entry::StrToFloat(value.number);
}

// to_chars ignores the locale, so the decimal sign is a point everywhere. A text longer than the
// 64 characters gives "?": 1e60 with 7 decimals would need 69.
std::string fixed(double value, int decimals) {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return error == std::errc{} ? std::string(buffer, end) : std::string("?");
}

// The progress line on a terminal's stderr, rewritten in place at most ten times a second:
// "point 3/200  12.5000000 MHz  -3.214 dBm  elapsed 0:00:02". Stdout may be the CSV.
class ResponseProgress {
public:
    // The clock starts here and not at the first point, so the elapsed time includes the first
    // point's write, settling and readings.
    explicit ResponseProgress(std::size_t total) : total_(total) { clock_.start(); }
    // Ends the line also when an exception leaves measureResponse; after an explicit finish() this
    // does nothing.
    ~ResponseProgress() { finish(); }

    // Draws the first point, as shown_ is not valid yet, then drops points that come within
    // ProgressInterval of the last drawing. The last point, count equal to total_, is exempt, so a
    // completed run does not stop at an older count.
    void measured(const response::Measurement &point, std::size_t count) {
        if (ended_ ||
            (count < total_ && shown_.isValid() && shown_.elapsed() < ProgressInterval.count()))
            return;
        // Restarted only when a line is drawn; restarting it for dropped points too would keep
        // fast points from ever being shown.
        shown_.start();
        const long long seconds = clock_.elapsed() / 1000;
        const auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
        // The hours are not padded, the minutes and seconds are: 3725 s gives 3725 / 3600 = 1, 62
        // % 60 = 2 and 3725 % 60 = 5, shown as "1:02:05".
        const std::string line =
            "point " + std::to_string(count) + "/" + std::to_string(total_) + "  " +
            fixed(static_cast<double>(point.millihertz) / MillihertzPerMegahertz, 7) + " MHz  " +
            response::decibelText(point.levelDbm) + " dBm  elapsed " +
            std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
        // The carriage return goes back to the line's start and the escape sequence clears what is
        // left to its right, so a shorter line leaves no remains of a longer one.
        std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
        std::fflush(stderr);
        drawn_ = true;
    }
    // Ends the line, so that what follows starts on a line of its own.
    void finish() {
        // ended_ is set even when nothing was drawn, so no point can start a new line afterwards;
        // the newline is written once, and only if there is a line to end.
        if (std::exchange(ended_, true) || !drawn_)
            return;
        std::fputs("\n", stderr);
        std::fflush(stderr);
    }

private:
    std::size_t total_;
    QElapsedTimer clock_;
    // Time since the last line was drawn; not valid until the first one.
    QElapsedTimer shown_;
    bool drawn_ = false;
    bool ended_ = false;
};

// Where the CSV goes, row by row as the points come, so that what was measured is kept
// however the run ends.
class CsvOut {
public:
    // Standard output for nothing or "-".
    explicit CsvOut(const std::optional<std::string> &file) {
        // owned_ stays null for standard output, which is how the destructor knows not to close
        // it.
        if (!file || *file == "-") {
            out_ = stdout;
            return;
        }
        // "w" empties an existing file at once, so measureResponse creates this object only after
        // the reference was read and checked.
        owned_ = std::fopen(file->c_str(), "w");
        if (!owned_)
            throw BadInput("cannot write " + *file + ": " + std::strerror(errno));
        out_ = owned_;
    }
    ~CsvOut() {
        if (owned_)
            std::fclose(owned_);
    }
    // A copy would close the same file a second time.
    CsvOut(const CsvOut &) = delete;
    CsvOut &operator=(const CsvOut &) = delete;

    void write(const std::string &text) {
        std::fputs(text.c_str(), out_);
        // Flushed after each write, so a reader of the file or pipe sees a point when it is
        // measured, not when the buffer fills.
        std::fflush(out_);
    }

private:
    std::FILE *owned_ = nullptr;
    std::FILE *out_ = nullptr;
};

// Reads the bytes unchanged into memory. "-" has no special meaning here, unlike for the CSV: it
// names a file.
std::string readFile(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw BadInput("cannot read " + name + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string &name, const std::string &text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, since the stream may still hold text in its buffer: a full disk may
    // show only when close() writes it out.
    out.close();
    if (!out)
        throw BadInput("cannot write " + name + ": " + std::strerror(errno));
}

// The reference a run is taken against, read and checked before anything is sent.
response::Reference loadReference(const std::string &file,
                                  const std::vector<control::PlannedPoint> &plan) {
    // A file that cannot be parsed and one that does not fit the plan both end as BadInput, with
    // the file's name handed to each check for its message. runResponse calls this as an early
    // check and drops the result; measureResponse calls it again for the reference it uses.
    dds::Result<response::Reference> reference = response::readReference(readFile(file), file);
    if (!reference)
        throw BadInput(reference.error());
    if (const dds::Outcome<> fits = response::checkReference(*reference, plan, file); !fits)
        throw BadInput(fits.error());
    return std::move(*reference);
}

// The link as the run's outlet.
class LinkOutlet : public response::PointOutlet {
public:
    // Keeps only a reference, so the link has to outlive the outlet; runResponse holds it until
    // measureResponse returns.
    explicit LinkOutlet(GeneratorLink &link) : link_(link) {}
    void write(const control::PlannedPoint &point,
               std::function<void(dds::Outcome<std::string>)> written) override {
        // The callback uses this object when the link answers, possibly after write() has
        // returned, so the outlet must still exist then. measureResponse declares it before the
        // run, which makes it outlive the run.
        link_.writePoint(point, [this, written = std::move(written)](LinkOutcome outcome) {
            if (outcome) {
                written(dds::Done{});
                return;
            }
            // Stored before written() is called, because that call can end the run, and
            // measureResponse then takes the exit code from failure().
            failure_ = outcome.error();
            // Only a general text goes to the run, since the link has already said the details on
            // stderr.
            written(dds::Refused{std::string("the generator failed")});
        });
    }
    // The generator's failure, said on stderr already, with its exit code.
    std::optional<Failure> failure() const { return failure_; }

private:
    GeneratorLink &link_;
    std::optional<Failure> failure_;
};

// Only the ending counts, in either case: "filter.PNG" passes, "filter.pdf" does not.
bool plotFileName(const std::string &name) {
    const QString path = QString::fromStdString(name);
    return path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

// The plot of the points measured, titled with the detector's URL and how the run ended; false,
// said on stderr, when it could not be written.
bool writePlot(const ResponseRequest &request, const response::ResponseRun &run,
               const std::string &ending) {
    // Drawing needs a QGuiApplication, not just the QCoreApplication that the event loop runs on.
    // Without one this is a failed plot, and the measured points are not affected.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        complain(QStringLiteral("response: no plot drawn: the program has no QGuiApplication"));
        return false;
    }
    // The detector's URL without its identity, which can be long enough to push the title
    // past the plot's width.
    QString title = QStringLiteral("Frequency response, %1 points, %2")
                        .arg(request.plan.size())
                        .arg(QString::fromStdString(request.meter));
    if (!ending.empty())
        title += QStringLiteral(" (") + QString::fromStdString(ending) + QLatin1Char(')');
    plot::ResponsePlotOptions options;
    options.title = title;
    options.logFrequency = request.logFrequency;
    // Takes the whole plan beside the points measured, which are fewer when the run ended early.
    const plot::PlotData data = plot::responsePlot(run.plan(), run.measured(), options);
    // request.plot is dereferenced unchecked: the caller has to make sure that a plot was asked
    // for.
    if (const dds::Outcome<> saved =
            plot::savePlot(QString::fromStdString(*request.plot), data, PlotSize);
        !saved) {
        complain(QString::fromStdString("response: " + saved.error()));
        return false;
    }
    return true;
}

} // namespace

// Looks at the raw arguments, without a parser, for both spellings: "--plot FILE" and
// "--plot=FILE". The '=' is part of the second test so that a longer option starting with the same
// letters does not match.
bool drawsPlot(const QStringList &arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const QString &argument) {
        return argument == PlotOption || argument.startsWith(PlotOption + QLatin1Char('='));
    });
}

// Turns the texts into a checked request without opening the detector or the generator. The points
// go through parseSweep, so they follow the rules of the sweep command; the rest is checked here,
// and a mistake is thrown as BadInput.
ResponseRequest parseResponse(const ResponseArguments &arguments, const SweepListReader &readList) {
    if (!arguments.points && !arguments.list)
        throw BadInput("expected START STOP --points N or --list FILE");
    SweepArguments sweep;
    sweep.positional = arguments.positional;
    sweep.points = arguments.points;
    sweep.log = arguments.log;
    sweep.list = arguments.list;
    sweep.power = arguments.power;
    // The sweep arguments carry an interval that a response has no option for, so a fixed one
    // fills the place.
    sweep.interval = PlanInterval;
    sweep.once = true;
    const SweepRequest planned = parseSweep(sweep, readList);

    ResponseRequest request;
    request.plan = planned.plan->cycle;
    // A list may carry a dwell_ms column; its values are overwritten here, so that all points have
    // the same dwell wherever the plan came from.
    for (control::PlannedPoint &point : request.plan)
        point.dwellMs = control::MinDwellMs;
    request.kind = planned.plan->kind;
    request.logFrequency = arguments.log;
    if (!arguments.meter)
        throw BadInput("--meter is required: scpi://HOST[:PORT], usbtmc:/dev/usbtmcN or "
                       "tinysa:/dev/ttyACMN");
    request.meter = *arguments.meter;
    // The detector's fields are set only for options that were given; otherwise the initial values
    // of request.detector stay.
    if (arguments.meterTune)
        request.detector.tuneCommand = *arguments.meterTune;
    if (arguments.meterPrepare)
        request.detector.prepareCommand = *arguments.meterPrepare;
    if (arguments.meterRead)
        request.detector.readCommand = *arguments.meterRead;
    if (arguments.meterTimeout)
        request.detector.timeout = std::chrono::milliseconds(
            static_cast<long long>(ownValue(*arguments.meterTimeout, TimeoutSpec)));
    if (arguments.settle)
        request.settings.settle = std::chrono::milliseconds(
            static_cast<long long>(ownValue(*arguments.settle, SettleSpec)));
    if (arguments.average)
        request.settings.average = static_cast<int>(ownValue(*arguments.average, AverageSpec));
    request.csv = arguments.csv;
    request.saveReference = arguments.saveReference;
    request.reference = arguments.reference;
    // Tested here, so that a wrong ending is refused before the measurement and not after it.
    if (arguments.plot && !plotFileName(*arguments.plot))
        throw BadInput("--plot '" + *arguments.plot + "': the plot is a .png or a .svg file");
    request.plot = arguments.plot;
    return request;
}

// Runs the plan in an event loop of its own and returns the exit code. The signal handlers use
// this function's locals by reference, which works because exec() and run.stop() are both called
// before it returns. It needs an application object but no loop running yet, and takes over the
// detector.
int measureResponse(GeneratorLink &link, const ResponseRequest &request,
                    std::unique_ptr<measure::Detector> detector) {
    std::optional<response::Reference> reference;
    if (request.reference)
        reference = loadReference(*request.reference, request.plan);
    // Opened before the run starts, so a file that cannot be written is refused before a point is
    // sent.
    CsvOut csv(request.csv);

    LinkOutlet outlet(link);
    response::ResponseRun run(request.plan, request.settings, outlet, std::move(detector));
    if (reference)
        run.setReference(*reference);
    // Called without points, responseCsv gives just the header, so the CSV has its columns even if
    // the first point fails. The flag adds the reference columns and has to be the same here as
    // for the rows.
    csv.write(response::responseCsv({}, reference.has_value()));

    std::unique_ptr<ResponseProgress> progress;
    // Needs a terminal on stderr, since the line is rewritten with control characters that would
    // clutter a log file.
    if (request.showProgress && ::isatty(STDERR_FILENO))
        progress = std::make_unique<ResponseProgress>(request.plan.size());
    QObject::connect(&run, &response::ResponseRun::pointMeasured, [&](qsizetype index) {
        const response::Measurement &point = run.measured()[static_cast<std::size_t>(index)];
        const std::string row = response::responseCsv({point}, reference.has_value());
        // responseCsv puts the header before each point it is given, so all up to the first
        // newline is cut off and only the row is written.
        csv.write(row.substr(row.find('\n') + 1));
        // index counts from 0 and the progress from 1: index 2 of 200 points is shown as "point
        // 3/200".
        if (progress)
            progress->measured(point, static_cast<std::size_t>(index) + 1);
    });

    response::RunEnd ended;
    // Keeps a copy of how the run ended, for the switch below, and then leaves the loop. The
    // ExitOk given to exit() is not the command's exit code.
    QObject::connect(&run, &response::ResponseRun::finished, [&](const response::RunEnd &end) {
        ended = end;
        QCoreApplication::exit(ExitOk);
    });
    // An interrupt calls the run's stop() instead of ending the process, so the code after the
    // loop still runs: the message, the plot and the exit code.
    InterruptNotifier interrupt;
    QObject::connect(&interrupt, &InterruptNotifier::interrupted, &run,
                     &response::ResponseRun::stop);
    // From the event loop, so that a failure at the first point ends the loop this starts.
    QMetaObject::invokeMethod(&run, &response::ResponseRun::start, Qt::QueuedConnection);
    // Blocks until something calls exit(). Its return value is dropped, as the result is read from
    // ended.
    QCoreApplication::exec();
    // The loop ended by anything but the run's end is a stop: no point after it.
    run.stop();
    // Comes before the messages below, which would otherwise continue on the progress line.
    if (progress)
        progress->finish();

    const std::size_t measured = run.measured().size();
    const std::string counted =
        std::to_string(measured) + " of " + std::to_string(request.plan.size()) + " points";
    using Kind = response::RunEnd::Kind;
    // A plot that cannot be written is a file that cannot be written, as the CSV's; a run
    // that failed keeps its own exit code.
    const auto plotted = [&](int exitCode, const std::string &ending) {
        // The plot is tried for each way a run can end, and a failed plot changes only ExitOk, to
        // ExitBadInput. With a failed detector the code stays ExitNoGenerator even if the plot
        // fails too.
        if (request.plot && !writePlot(request, run, ending) && exitCode == ExitOk)
            return ExitBadInput;
        return exitCode;
    };
    switch (ended.kind) {
    case Kind::Completed: {
        // The plot comes first but does not decide over the reference: if it fails, the reference
        // is still saved and the exit code kept for the return.
        const int exitCode = plotted(ExitOk, {});
        // Saved only for a completed run, since a reference has to cover the points of the plan it
        // is later checked against.
        if (request.saveReference)
            writeFile(*request.saveReference, response::referenceText(run.measured()));
        return exitCode;
    }
    case Kind::Stopped:
        complain(QString::fromStdString("response: stopped after " + counted +
                                        (request.saveReference ? "; no reference saved" : "")));
        // Stopping counts as a success, so the exit code is ExitOk unless the plot fails.
        return plotted(ExitOk, "stopped after " + counted);
    case Kind::DetectorFailed:
        // Said here because nothing before has reported it; the generator's failure below gets no
        // message, as the link has said it already.
        complain(QString::fromStdString(ended.message));
        return plotted(ExitNoGenerator, "the detector failed after " + counted);
    case Kind::GeneratorFailed:
        // The link's own exit code is used if the outlet recorded a failure, and ExitNoGenerator
        // if it did not.
        return plotted(outlet.failure().value_or(Failure{ExitNoGenerator}).exitCode,
                       "the generator failed after " + counted);
    }
    // Reached only if kind holds none of the four values handled above.
    return ExitNoGenerator;
}

namespace {

// The names are the options of responseCommand without their dashes and have to be changed
// together with them. An option that was not given stays without a value, which parseResponse
// tells apart from an empty text.
ResponseArguments argumentsOf(const Invocation &invocation) {
    ResponseArguments arguments;
    arguments.positional = invocation.positionalValues();
    arguments.points = invocation.value("points");
    arguments.log = invocation.parser.isSet(QStringLiteral("log"));
    arguments.list = invocation.value("list");
    arguments.power = invocation.value("power");
    arguments.meter = invocation.value("meter");
    arguments.meterTune = invocation.value("meter-tune");
    arguments.meterPrepare = invocation.value("meter-prepare");
    arguments.meterRead = invocation.value("meter-read");
    arguments.meterTimeout = invocation.value("meter-timeout");
    arguments.settle = invocation.value("settle");
    arguments.average = invocation.value("average");
    arguments.csv = invocation.value("csv");
    arguments.saveReference = invocation.value("save-reference");
    arguments.reference = invocation.value("reference");
    arguments.plot = invocation.value("plot");
    return arguments;
}

// Goes from the cheapest check to the most costly step: the arguments, the reference, the
// detector, then the generator's link. A failure at one step leaves the later ones untouched, so a
// detector that does not open means that no link is opened.
int runResponse(const Invocation &invocation) {
    ResponseRequest request = parseResponse(argumentsOf(invocation));
    request.showProgress = !invocation.parser.isSet(QStringLiteral("quiet"));
    // A reference of another plan is refused before the detector or the generator is opened.
    if (request.reference)
        loadReference(*request.reference, request.plan);
    auto detector = measure::openDetector(request.meter, request.detector);
    if (!detector) {
        complain(QString::fromStdString(detector.error()));
        return ExitNoGenerator;
    }
    // On failure only the exit code is passed on, with no message here. The link stays in this
    // function while measureResponse uses it by reference.
    auto link = openLink(invocation);
    if (!link)
        return link.error().exitCode;
    return measureResponse(**link, request, std::move(*detector));
}

} // namespace

// The fields are filled by position, so their order has to follow CommandSpec. The option names
// are what argumentsOf asks for, and the help's ranges and defaults are plain text: a new limit in
// SettleSpec, AverageSpec or TimeoutSpec does not reach them by itself. START and STOP are not
// required by the parser, because --list takes neither; parseResponse checks that --points or
// --list is there.
CommandSpec responseCommand() {
    return {
        QStringLiteral("response"),
        QStringLiteral("Measure a frequency response: the sweep's points, a detector read at "
                       "each."),
        QStringLiteral(
            "Runs the plan of 'sweep START STOP --points N [--log]' or 'sweep --list FILE' once. "
            "At each point the generator takes the point's output report; once it is written the "
            "detector is tuned to the frequency, --settle passes and --average readings are "
            "taken: their mean (of the power, in dBm) and spread (max - min, dB) make the point's "
            "row. No other report is sent meanwhile; the status poll goes on. Every point is "
            "checked before the first is sent.\n"
            "The CSV (standard output without --csv) has the columns frequency_Hz,level_dBm,"
            "spread_dB, and with --reference reference_dBm,response_dB: the level less the "
            "reference's, the device's own response. --save-reference keeps a through-path run "
            "(cable and attenuators without the device) for later runs; a reference of other "
            "frequencies or another power is refused. --plot draws the level (and the response) "
            "against the frequency as a PNG or SVG file.\n"
            "Ctrl-C ends the run and keeps the points measured (in the CSV and the plot); a "
            "detector that fails ends it "
            "with exit code 1, naming the point, the CSV holding the points before it. On a "
            "terminal a line on stderr shows the point, its level and the time since the start.\n"
            "Detectors: scpi://HOST[:PORT] (port 5025 by default), usbtmc:/dev/usbtmc0, "
            "tinysa:/dev/ttyACM0. The SCPI commands are a power meter's unless given: "
            "--meter-tune 'SENS:FREQ {hz}', --meter-read 'MEAS:POW?'; '{hz}' is the frequency in "
            "Hz.\n"
            "Examples: dds-ctl response 1 200 --points 101 --log --power 0 --meter "
            "scpi://meter.local --save-reference thru.csv\n"
            "          dds-ctl response 1 200 --points 101 --log --power 0 --meter "
            "scpi://meter.local --reference thru.csv --csv filter.csv"),
        {
            {QStringLiteral("VALUES"),
             QStringLiteral("START STOP with --points (MHz, or give Hz or kHz); none with "
                            "--list."),
             QStringLiteral("START STOP --points N [--log] | --list FILE")},
        },
        0,
        2,
        {
            {QStringLiteral("points"),
             QStringLiteral("From START to STOP in N points, both included, 2 to 10000."),
             QStringLiteral("N")},
            {QStringLiteral("log"), QStringLiteral("With --points: logarithmic spacing.")},
            {QStringLiteral("list"),
             QStringLiteral("The points of a CSV file ('-': standard input), rows of "
                            "frequency_Hz,power_dBm[,dwell_ms]; the dwell is not used."),
             QStringLiteral("FILE")},
            {QStringLiteral("power"),
             QStringLiteral("Output power of every point, -25 to 10 dBm (required with "
                            "--points)."),
             QStringLiteral("DBM")},
            {QStringLiteral("meter"),
             QStringLiteral("The detector: scpi://HOST[:PORT], usbtmc:/dev/usbtmcN or "
                            "tinysa:/dev/ttyACMN (required)."),
             QStringLiteral("URL")},
            {QStringLiteral("meter-tune"),
             QStringLiteral("SCPI: sent at each point, '{hz}' the frequency in Hz (default "
                            "'SENS:FREQ {hz}'; a spectrum analyser: 'SENS:FREQ:CENT {hz}')."),
             QStringLiteral("COMMAND")},
            {QStringLiteral("meter-prepare"),
             QStringLiteral("SCPI: sent before each reading (default none; a marker: "
                            "'CALC:MARK1:MAX')."),
             QStringLiteral("COMMAND")},
            {QStringLiteral("meter-read"),
             QStringLiteral("SCPI: the query of a reading in dBm (default 'MEAS:POW?'; a "
                            "marker: 'CALC:MARK1:Y?')."),
             QStringLiteral("QUERY")},
            {QStringLiteral("meter-timeout"),
             QStringLiteral("The longest wait for one answer of the detector, 1 to 600000 ms "
                            "(default 2000)."),
             QStringLiteral("MS")},
            {QStringLiteral("settle"),
             QStringLiteral("After each point is written and the detector tuned, before the "
                            "first reading, 0 to 60000 ms (default 50)."),
             QStringLiteral("MS")},
            {QStringLiteral("average"),
             QStringLiteral("Readings per point, 1 to 10000 (default 1)."), QStringLiteral("N")},
            {QStringLiteral("csv"),
             QStringLiteral("Write the CSV to FILE ('-': standard output, the default)."),
             QStringLiteral("FILE")},
            {QStringLiteral("save-reference"),
             QStringLiteral("After a whole run, keep it in FILE as a reference."),
             QStringLiteral("FILE")},
            {QStringLiteral("reference"),
             QStringLiteral("Take this reference off each point (response_dB)."),
             QStringLiteral("FILE")},
            {QStringLiteral("plot"),
             QStringLiteral("Draw the level (and the response, with --reference) against the "
                            "frequency in FILE, a PNG image or an SVG drawing by its name's "
                            "ending (.png, .svg); the points measured however the run ends."),
             QStringLiteral("FILE")},
            {QStringLiteral("quiet"), QStringLiteral("No progress line on the terminal.")},
        },
        runResponse,
        true,
    };
}

} // namespace dds::cli
