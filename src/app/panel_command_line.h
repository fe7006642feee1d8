#pragma once

#include <QString>
#include <QStringList>

// The options dds-panel runs with. To add one: a member here, its QCommandLineOption and
// the reading of it in panel_command_line.cpp, and its use in main.cpp.
struct PanelOptions {
    bool simulate = false; // --simulate: a simulated generator instead of the USB hardware
    // Qt's own -platform NAME and -display NAME: where the window goes, whatever the
    // environment says.
    QString platform;
    QString display;
};

// What the command line asks for. It is read before any application object exists, so that
// --help and --version work without a display.
struct PanelCommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    PanelOptions options;
    // Help and Version: the text for stdout. UsageError: what is wrong, in one line.
    QString text;
};

// arguments as main() got them, the program first. Qt's own window options (-platform,
// -style, ...) are accepted and left for the application object, which takes them from argv.
PanelCommandLine parsePanelCommandLine(const QStringList &arguments);
