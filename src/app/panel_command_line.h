// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The options dds-panel runs with. To add one: a member here, its QCommandLineOption and
// the reading of it in panel_command_line.cpp, and its use in main.cpp.
struct PanelOptions {
    bool simulate = false; // --simulate: a simulated generator instead of the USB hardware
    QString serial;        // --serial SN: the generator with this serial; empty: the first
    QString wireLog;       // --wire-log FILE: every report written and read, with its time
    // Qt's own -platform NAME and -display NAME: where the window goes, whatever the
    // environment says.
    QString platform;
    QString display;
    // --scpi[=PORT]: the SCPI server on the loopback address; nothing when not asked for.
    std::optional<std::uint16_t> scpiPort;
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
