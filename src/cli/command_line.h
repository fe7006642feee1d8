// SPDX-License-Identifier: MIT
#pragma once

#include "generator/program_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dds::cli {

// One call of a command, as parsed.
struct Invocation {
    QString command;
    QStringList positional;
    const QCommandLineParser &parser;  // the command's options
    generator::ProgramOptions program; // --serial, --simulate, --wire-log

    std::vector<std::string> positionalValues() const;
    std::optional<std::string> value(const QString &option) const; // nothing when not given
};

struct PositionalHelp {
    QString name;
    QString description;
    QString syntax; // in the usage line: "[POWER]"; empty: the name
};

// A command of dds-ctl: its words for --help, its options, and what it does. run() returns
// the exit code; it may throw BadInput (exit code 2, nothing sent).
struct CommandSpec {
    QString name;
    QString summary;     // one line for `dds-ctl --help`
    QString description; // for `dds-ctl NAME --help`
    QList<PositionalHelp> positionals;
    int minArguments = 0; // positional arguments allowed
    int maxArguments = 0;
    QList<QCommandLineOption> options;
    std::function<int(const Invocation &)> run;
    bool remote = false; // runs against a SCPI server with --connect
};

// Every command, in the order `dds-ctl --help` lists them (see commands.h).
const std::vector<CommandSpec> &commands();

// Parses the arguments (program name first), runs the command and returns the exit code.
// Usage errors and refused values print one line on stderr and give ExitBadInput.
int runCommandLine(const QStringList &arguments);

} // namespace dds::cli
