// SPDX-License-Identifier: MIT
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

namespace dds::generator {

// Which generator a program drives; the same options on dds-panel and dds-ctl.
struct ProgramOptions {
    QString serial;        // --serial SN: the generator with this serial; empty: the first one
    bool simulate = false; // --simulate: a simulated generator instead of the USB hardware
    QString wireLog;       // --wire-log FILE: every report written and read, with its time
};

// --serial, --simulate and --wire-log, for a parser to add.
QList<QCommandLineOption> programOptions();

// The three as the parser read them (it must hold programOptions()).
ProgramOptions readProgramOptions(const QCommandLineParser &parser);

} // namespace dds::generator
