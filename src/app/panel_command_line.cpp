// SPDX-License-Identifier: MIT
#include "app/panel_command_line.h"

#include "scpi/server/listen_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <initializer_list>

namespace {

// Options QGuiApplication and QApplication take from argv themselves. They are declared here,
// hidden from the help, only so that the parser lets them through.
constexpr std::initializer_list<const char *> QtValueOptions = {
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "qwindowicon",
    "qwindowtitle",    "display",
    "geometry",        "style",
    "stylesheet",      "session",
    "qmljsdebugger",
};
// Kept apart from the options with a value: a flag declared as taking one would swallow the
// argument after it.
constexpr std::initializer_list<const char *> QtFlagOptions = {
    "reverse", "widgetcount", "nograb", "dograb", "sync", "testability",
};

// A non-empty value name is what makes the parser take a value. Without it, "-platform offscreen"
// would leave "offscreen" as a positional argument, which parsePanelCommandLine refuses.
void addHidden(QCommandLineParser &parser, const char *name, bool takesValue) {
    QCommandLineOption option(QString::fromLatin1(name));
    if (takesValue)
        option.setValueName("value");
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

// Text rather than a number, since it is spliced into the argument and goes through portNumber
// like a typed port.
constexpr const char *DefaultScpiPort = "5025";

// Only an argument that is exactly the bare option is rewritten, in this function's own copy of
// the list. "--scpi=6000" passes unchanged, while "--scpi 6000" becomes "--scpi=5025" with "6000"
// left over, which is then refused as an unexpected argument.
QStringList withScpiPort(QStringList arguments) {
    for (QString &argument : arguments)
        if (argument == "--scpi" || argument == "-scpi")
            argument += QString("=") + DefaultScpiPort;
    return arguments;
}

// The range check has to come before the cast: 70000 fits a uint, but narrowing it to 16 bits
// would give 4464. Empty text, as from "--scpi=", fails the conversion; 0 is accepted.
std::optional<std::uint16_t> portNumber(const QString &text) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535 || text.startsWith('+'))
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

// The checks run in a fixed order and the first that applies decides the result: parse errors,
// help, version, stray arguments, then the options' values. So "--help" wins over a bad "--listen"
// address, but not over an unknown option. The options may be half filled on a usage error, so
// they count only when the action is Run.
PanelCommandLine parsePanelCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform offscreen).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription("Control panel for a USB DDS signal generator.");
    const QCommandLineOption help({"h", "help"}, "Displays help on commandline options.");
    const QCommandLineOption version({"v", "version"}, "Displays version information.");
    for (const QCommandLineOption &option : {help, version})
        parser.addOption(option);
    parser.addOptions(dds::generator::programOptions());
    for (const char *name : QtValueOptions)
        addHidden(parser, name, true);
    for (const char *name : QtFlagOptions)
        addHidden(parser, name, false);

    // The port is optional, but a parser option takes a value or none: a bare --scpi is
    // given SCPI's conventional port before parsing.
    const QCommandLineOption scpi(
        "scpi",
        "Serve SCPI over TCP for remote control, on port PORT (--scpi=PORT; --scpi alone: "
        "5025), on 127.0.0.1 unless --listen names another address, and on a Unix socket "
        "for this user only in $XDG_RUNTIME_DIR/dds-panel (dds-ctl --connect local).",
        "PORT");
    parser.addOption(scpi);
    // As dds-ctl serve takes them.
    const auto withScpi = [](QString help) {
        // Writes to the first character, so the help text must not be empty.
        help[0] = help[0].toLower();
        return "With --scpi: " + help;
    };
    const QCommandLineOption listen("listen", withScpi(dds::scpi::listenOptionHelp()), "ADDR");
    const QCommandLineOption allow("allow", withScpi(dds::scpi::allowOptionHelp()), "PREFIX,...");
    const QCommandLineOption noAnnounce(
        "no-announce", "With --scpi: do not announce the server on the network (DNS-SD through "
                       "Avahi, as LXI instruments are); otherwise a server beyond loopback is.");
    parser.addOptions({listen, allow, noAnnounce});

    PanelCommandLine result;
    // parse() only reports failure, where process() would print and exit by itself; the caller
    // chooses the stream and the exit code.
    if (!parser.parse(withScpiPort(arguments))) {
        result.action = PanelCommandLine::Action::UsageError;
        result.text = parser.errorText();
        return result;
    }
    if (parser.isSet(help)) {
        result.action = PanelCommandLine::Action::Help;
        // Without an application object the parser cannot know the program's name.
        result.text =
            parser.helpText().replace("<executable_name>", QCoreApplication::applicationName());
        return result;
    }
    if (parser.isSet(version)) {
        result.action = PanelCommandLine::Action::Version;
        result.text = QCoreApplication::applicationName() + ' ' +
                      QCoreApplication::applicationVersion() + '\n';
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.action = PanelCommandLine::Action::UsageError;
        result.text = "unexpected argument '" + parser.positionalArguments().first() + "'";
        return result;
    }
    result.options.program = dds::generator::readProgramOptions(parser);
    // An option not given yields an empty string. Reading the values here leaves argv as it was,
    // so the application object still finds them.
    result.options.platform = parser.value("platform");
    result.options.display = parser.value("display");
    // An empty scpiPort means that no server was asked for, so a malformed port has to end here;
    // otherwise main() would silently start without one.
    if (parser.isSet(scpi)) {
        result.options.scpiPort = portNumber(parser.value(scpi));
        if (!result.options.scpiPort) {
            result.action = PanelCommandLine::Action::UsageError;
            result.text =
                "--scpi: '" + parser.value(scpi) + "' is not a port number (allowed: 0 to 65535)";
            return result;
        }
    }
    // Done before the values are read, so "--listen" without "--scpi" gets this message even if
    // its address is bad too.
    for (const QCommandLineOption &option : {listen, allow, noAnnounce})
        if (parser.isSet(option) && !parser.isSet(scpi)) {
            result.action = PanelCommandLine::Action::UsageError;
            result.text = "--" + option.names().first() + " goes with --scpi";
            return result;
        }
    // True even when no server is asked for; it starts nothing by itself, as main() looks at
    // scpiPort for that.
    result.options.scpiAnnounce = !parser.isSet(noAnnounce);
    if (parser.isSet(listen)) {
        const auto address = dds::scpi::listenAddress(parser.value(listen));
        if (!address) {
            result.text = address.error();
            result.action = PanelCommandLine::Action::UsageError;
            return result;
        }
        result.options.scpiAddress = *address;
    }
    // When the option is absent, the default-constructed scpiAllowed stays in place.
    if (parser.isSet(allow)) {
        const auto allowed = dds::scpi::allowedClients(parser.value(allow));
        if (!allowed) {
            result.text = allowed.error();
            result.action = PanelCommandLine::Action::UsageError;
            return result;
        }
        result.options.scpiAllowed = *allowed;
    }
    return result;
}
