// SPDX-License-Identifier: MIT
#pragma once

#include "generator/program_options.h"
#include "scpi/server/allowed_clients.h"

#include <QHostAddress>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The options dds-panel runs with. To add one: a member here, its QCommandLineOption and
// the reading of it in panel_command_line.cpp, and its use in main.cpp.
struct PanelOptions {
    // --serial, --simulate, --wire-log: the same as dds-ctl's.
    dds::generator::ProgramOptions program;
    // Qt's own -platform NAME and -display NAME: where the window goes, whatever the
    // environment says.
    QString platform;
    QString display;
    // --scpi[=PORT]: the SCPI server; nothing when not asked for.
    std::optional<std::uint16_t> scpiPort;
    // --listen ADDR and --allow PREFIX,...: where the SCPI server listens (loopback unless
    // given) and whom it serves (every address unless given); only with --scpi.
    QHostAddress scpiAddress{QHostAddress::LocalHost};
    dds::scpi::AllowedClients scpiAllowed;
    // Announced on the network (DNS-SD) when listening beyond loopback; off with --no-announce.
    bool scpiAnnounce = true;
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
