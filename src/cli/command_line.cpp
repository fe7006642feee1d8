// SPDX-License-Identifier: MIT
#include "cli/command_line.h"

#include "entry/result.h"

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/remote_target.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace dds::cli {

namespace {

// Turns the arguments of dds-ctl into one run of a command and its exit code. runCommandLine finds
// the command's name with the global options alone, then builds a parser with that command's
// options, moves negative numbers behind a "--" so they are not read as options, and checks
// --help, conflicts with --connect and the argument count before it calls the command's run().
// Without a command, runGeneral answers with the general help or version. Usage errors and
// BadInput both end as a line on stderr and ExitBadInput.
const QString Epilogue = QStringLiteral(
    "Numbers use '.' as the decimal separator, whatever the locale.\n"
    "Exit codes: 0 done; 1 no generator (none found, in use by another program, cannot be\n"
    "opened, or removed); 2 bad input (a value refused or a wrong argument; nothing was sent).\n"
    "With --connect: 1 also when the server cannot be reached or holds no generator; 2 also\n"
    "when the server refuses a value, with its error.\n");

void printTo(std::FILE *stream, const QString &text) {
    // The converted bytes are a temporary that lives until the end of this statement, so the
    // pointer must not be kept.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// An empty command means the error came before a command was known; the hint then points to the
// general help.
int usageError(const QString &command, const QString &message) {
    const QString where = command.isEmpty() ? QString() : command + QStringLiteral(": ");
    const QString help =
        command.isEmpty() ? QStringLiteral("dds-ctl --help") : "dds-ctl " + command + " --help";
    printTo(stderr, "dds-ctl: " + where + message + "\nTry '" + help + "' for more information.\n");
    return ExitBadInput;
}

// The options every command takes: the generator's, and the server's for --connect. A
// script never drives a generator it did not name: without --serial, dds-ctl takes the
// first one found or none (the window takes the first free one).
QList<QCommandLineOption> globalOptions() {
    // A fresh list on each call, so rewording the description of --serial here leaves
    // programOptions() as it is for others.
    QList<QCommandLineOption> options = generator::programOptions();
    for (QCommandLineOption &option : options) {
        if (option.names().contains(QStringLiteral("serial")))
            option.setDescription(QStringLiteral(
                "The generator with this serial number (see 'dds-ctl list'); without it, the "
                "first one found; if another program holds it, dds-ctl says who and stops."));
    }
    return options << connectOption();
}

// --connect with a command that runs only here, or with an option for a generator here.
dds::Outcome<QString> connectConflict(const QCommandLineParser &parser, const CommandSpec &spec) {
    if (!parser.isSet(connectOption().names().constFirst()))
        return dds::Done{};
    if (!spec.remote)
        return dds::Refused{QStringLiteral("--connect does not apply to %1").arg(spec.name)};
    // Goes over programOptions() and not globalOptions(), which holds --connect itself and would
    // make it conflict with itself.
    for (const QCommandLineOption &option : generator::programOptions()) {
        const QString name = option.names().constFirst();
        if (parser.isSet(name))
            return dds::Refused{QStringLiteral("--connect and --%1 cannot be given together: the "
                                               "server chooses its generator")
                                    .arg(name)};
    }
    return dds::Done{};
}

// An option counts as taking a value when it has a value name. An unknown one gives false, so the
// argument after it is not swallowed and the parser gets to report the option.
bool takesValue(const QList<QCommandLineOption> &options, std::string_view name) {
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    return std::any_of(options.begin(), options.end(), [&](const QCommandLineOption &option) {
        return option.names().contains(wanted) && !option.valueName().isEmpty();
    });
}

// A lone "-" is an argument, not an option, and so is a negative number such as "-25".
bool isOption(const QString &argument) {
    return argument.size() > 1 && argument.startsWith(u'-') &&
           !isNegativeNumber(argument.toStdString());
}

// The first argument that is neither an option nor an option's value; -1 when none.
int commandIndex(const QStringList &arguments) {
    // The command is not known yet, so only global options can have their value skipped. A
    // command's own option with a separate value therefore belongs after the command's name.
    const QList<QCommandLineOption> global = globalOptions();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QStringLiteral("--"))
            return i + 1 < arguments.size() ? i + 1 : -1;
        if (!isOption(argument))
            return i;
        const QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        // In "dds-ctl --serial AB12 status" the option at 1 skips its value at 2, and index 3 is
        // the command. "--serial=AB12" carries its value along, so nothing is skipped.
        if (!name.contains(u'=') && takesValue(global, name.toStdString()))
            ++i;
    }
    return -1;
}

std::vector<CommandSpec> makeCommands() {
    return {listCommand(),     statusCommand(),        setCommand(),        sweepCommand(),
            responseCommand(), presetsCommand(),       correctionCommand(), pllCommand(),
            applyCommand(),    setupTemplateCommand(), serveCommand(),      discoverCommand()};
}

// The pointer goes into the static table of commands() and stays valid while the program runs.
const CommandSpec *findCommand(const QString &name) {
    for (const CommandSpec &spec : commands()) {
        if (spec.name == name)
            return &spec;
    }
    return nullptr;
}

QString generalHelp() {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Drives a DDS signal generator (USB 16c0:05df) from the command line. The "
                       "same settings give the same reports as the dds-panel window."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(globalOptions());
    parser.addPositionalArgument(QStringLiteral("COMMAND"),
                                 QStringLiteral("One of the commands below."),
                                 QStringLiteral("COMMAND [ARGUMENTS]"));
    QString text = parser.helpText() + QStringLiteral("\nCommands:\n");
    // The longest name sets the column: with 10 characters, each summary starts 12 characters
    // after the start of its name.
    qsizetype width = 0;
    for (const CommandSpec &spec : commands())
        width = std::max(width, spec.name.size());
    for (const CommandSpec &spec : commands())
        text += "  " + spec.name.leftJustified(width + 2) + spec.summary + "\n";
    return text + "\n" + Epilogue +
           QStringLiteral("Run 'dds-ctl COMMAND --help' for a command's arguments and options.\n");
}

int runGeneral(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(globalOptions());
    // parse() returns on an error where process() would exit with code 1, which here stands for a
    // missing generator.
    if (!parser.parse(arguments))
        return usageError({}, parser.errorText());
    // showVersion() prints and exits the process; nothing after it runs.
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help"))) {
        printTo(stdout, generalHelp());
        return ExitOk;
    }
    // Neither a command nor --help was given: the same text, but on stderr and as bad input, so a
    // script notices.
    printTo(stderr, generalHelp());
    return ExitBadInput;
}

} // namespace

// Built at the first call and then shared, so references and pointers into it hold.
const std::vector<CommandSpec> &commands() {
    static const std::vector<CommandSpec> table = makeCommands();
    return table;
}

std::vector<std::string> Invocation::positionalValues() const {
    std::vector<std::string> values;
    for (const QString &argument : positional)
        values.push_back(argument.toStdString());
    return values;
}

// An option given with an empty value yields an empty string, which differs from nothing. If it is
// repeated, the last value counts. The command must have declared the option.
std::optional<std::string> Invocation::value(const QString &option) const {
    if (!parser.isSet(option))
        return std::nullopt;
    return parser.value(option).toStdString();
}

int runCommandLine(const QStringList &arguments) {
    const int index = commandIndex(arguments);
    if (index < 0)
        return runGeneral(arguments);
    const QString name = arguments[index];
    const CommandSpec *spec = findCommand(name);
    if (!spec)
        return usageError({}, "unknown command '" + name + "'");

    QCommandLineParser parser;
    parser.setApplicationDescription(spec->description);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(globalOptions());
    parser.addOptions(spec->options);
    // Declared for the usage line only. The name is taken out of the arguments before parsing, so
    // it does not count towards minArguments and maxArguments.
    parser.addPositionalArgument(spec->name, spec->summary);
    QStringList syntax;
    for (const PositionalHelp &positional : spec->positionals) {
        parser.addPositionalArgument(positional.name, positional.description, positional.syntax);
        syntax << (positional.syntax.isEmpty() ? positional.name : positional.syntax);
    }

    // Negative numbers ("-10dBm") are values: options go first, the rest after "--".
    std::vector<std::string> rest;
    for (int i = 1; i < arguments.size(); ++i) {
        if (i != index)
            rest.push_back(arguments[i].toStdString());
    }
    // Now the command's options are known too, so their values stay with them when the arguments
    // are reordered.
    QList<QCommandLineOption> known = globalOptions() + spec->options;
    const std::vector<std::string> ordered =
        optionsFirst(rest, [&known](std::string_view option) { return takesValue(known, option); });
    // The parser skips its first entry as the program name, so that has to be put back in front.
    QStringList reordered{arguments.value(0)};
    for (const std::string &argument : ordered)
        reordered << QString::fromStdString(argument);

    if (!parser.parse(reordered))
        return usageError(name, parser.errorText());
    // Comes before the conflict and count checks, so that "--help" works without the arguments the
    // command otherwise requires.
    if (parser.isSet(QStringLiteral("help"))) {
        printTo(stdout, parser.helpText() + "\n" + Epilogue);
        return ExitOk;
    }
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    if (const dds::Outcome<QString> conflict = connectConflict(parser, *spec); !conflict)
        return usageError(name, conflict.error());

    const QStringList positional = parser.positionalArguments();
    if (positional.size() < spec->minArguments || positional.size() > spec->maxArguments) {
        const QString expected =
            syntax.isEmpty() ? QStringLiteral("no arguments") : syntax.join(u' ');
        return usageError(
            name,
            QStringLiteral("expected %1, got %2 argument(s)").arg(expected).arg(positional.size()));
    }

    // The Invocation holds the parser by reference. It lives in this frame, so a command must not
    // keep the Invocation beyond run().
    const Invocation invocation{name, positional, parser, generator::readProgramOptions(parser)};
    try {
        return spec->run(invocation);
    } catch (const BadInput &refused) {
        // Only BadInput is turned into an exit code; another exception passes through to the
        // caller.
        printTo(stderr, "dds-ctl: " + name + ": " + QString::fromStdString(refused.what()) + "\n");
        return ExitBadInput;
    }
}

// connectConflict and connectText take the name from here, through the first of names(), so it is
// spelled in one place. That name must stay first if an alias is added.
QCommandLineOption connectOption() {
    return {QStringLiteral("connect"),
            QStringLiteral("Run the command on the generator of a SCPI server (dds-ctl serve, "
                           "dds-panel --scpi) instead of one attached here: local (this user's "
                           "server on this computer, through its Unix socket), HOST[:PORT], "
                           "[IPV6]:PORT, or the SERIAL of a server. A bare word without "
                           "'.' or ':' is looked up as the serial of a local server, then of an "
                           "announced one, else taken as a host name; the port defaults to "
                           "5025. For status, set, sweep, response, presets, correction, pll "
                           "and apply."),
            QStringLiteral("local|SERIAL|HOST[:PORT]")};
}

std::optional<QString> Invocation::connectText() const {
    const QString name = connectOption().names().constFirst();
    if (!parser.isSet(name))
        return std::nullopt;
    return parser.value(name);
}

// Only the character after '-' is looked at, so "-10dBm" and "-.5" pass whatever follows, while
// "-" alone does not. An option whose name begins with a digit could thus not be given with a
// single dash.
bool isNegativeNumber(std::string_view argument) {
    if (argument.size() < 2 || argument.front() != '-')
        return false;
    const char next = argument[1];
    return (next >= '0' && next <= '9') || next == '.';
}

// For "10MHz -10dBm --serial AB12" the options become "--serial AB12" and the positionals "10MHz
// -10dBm", which gives "--serial AB12 -- 10MHz -10dBm".
std::vector<std::string> optionsFirst(const std::vector<std::string> &arguments,
                                      const std::function<bool(std::string_view)> &takesValue) {
    std::vector<std::string> options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // This separator is dropped, since one is added at the end in any case; a second "--"
        // after it is kept as a plain argument.
        if (argument == "--") {
            positional.insert(positional.end(), arguments.begin() + static_cast<long>(i) + 1,
                              arguments.end());
            break;
        }
        if (argument.size() < 2 || argument.front() != '-' || isNegativeNumber(argument)) {
            positional.push_back(argument);
            continue;
        }
        options.push_back(argument);
        // Views the input string and not its copy in options, which may move when that vector
        // grows.
        std::string_view name = argument;
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        if (name.find('=') != std::string_view::npos)
            continue; // --name=value
        // The next argument goes along even if it starts with '-', as in an option followed by
        // "-5". With no argument left the option stands alone, and the parser reports the missing
        // value.
        if (takesValue(name) && i + 1 < arguments.size())
            options.push_back(arguments[++i]);
    }
    options.push_back("--");
    options.insert(options.end(), positional.begin(), positional.end());
    return options;
}

} // namespace dds::cli
