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
#include <string_view>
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
    // The text of --connect: the SCPI server the command runs against; nothing for a
    // generator attached here.
    std::optional<QString> connectText() const;
};

// --connect HOST[:PORT] | [V6]:PORT | SERIAL, a global option of dds-ctl.
QCommandLineOption connectOption();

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

// Whether a text is a negative number ("-25", "-10dBm", "-.5"), which is a value and not
// an option, although it starts with '-'.
bool isNegativeNumber(std::string_view argument);

// The arguments with every option (and the value it takes) first and every positional
// argument after a "--", in their order, so that an option parser reads "-10dBm" as a value.
// takesValue(name) tells, for an option name without dashes, whether it takes a value from
// the next argument. A "--" in the input makes everything after it positional.
std::vector<std::string> optionsFirst(const std::vector<std::string> &arguments,
                                      const std::function<bool(std::string_view)> &takesValue);

// Every command, in the order `dds-ctl --help` lists them (see commands.h).
const std::vector<CommandSpec> &commands();

// Parses the arguments (program name first), runs the command and returns the exit code.
// Usage errors and refused values print one line on stderr and give ExitBadInput.
int runCommandLine(const QStringList &arguments);

} // namespace dds::cli
