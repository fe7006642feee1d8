#include "app/panel_command_line.h"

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
constexpr std::initializer_list<const char *> QtFlagOptions = {
    "reverse", "widgetcount", "nograb", "dograb", "sync", "testability",
};

void addHidden(QCommandLineParser &parser, const char *name, bool takesValue) {
    QCommandLineOption option(QString::fromLatin1(name));
    if (takesValue)
        option.setValueName("value");
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

} // namespace

PanelCommandLine parsePanelCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform offscreen).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription("Control panel for a USB DDS signal generator.");
    const QCommandLineOption help({"h", "help"}, "Displays help on commandline options.");
    const QCommandLineOption version({"v", "version"}, "Displays version information.");
    const QCommandLineOption simulate("simulate",
                                      "Run on a simulated generator instead of the USB hardware.");
    for (const QCommandLineOption &option : {help, version, simulate})
        parser.addOption(option);
    for (const char *name : QtValueOptions)
        addHidden(parser, name, true);
    for (const char *name : QtFlagOptions)
        addHidden(parser, name, false);

    PanelCommandLine result;
    if (!parser.parse(arguments)) {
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
    result.options.simulate = parser.isSet(simulate);
    result.options.platform = parser.value("platform");
    result.options.display = parser.value("display");
    return result;
}
