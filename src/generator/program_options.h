// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"
#include "device/wire_log.h"
#include "entry/result.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <memory>
#include <string>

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

// The HID stack a program runs on, and its wire log when one was asked for.
struct ChosenBackend {
    std::unique_ptr<device::HidBackend> backend;
    std::shared_ptr<device::WireLog> wireLog; // nullptr without --wire-log
};

// hidapi, or a simulated bus with one generator plugged in, SIM-0001, or those that
// DDS_SIMULATE_SERIALS names ("A,B", plugged in in that order; the bus lives as long as the
// backend), wrapped in the wire log when asked. Refused, saying why, when the wire log
// cannot be written.
dds::Result<ChosenBackend> chooseBackend(const ProgramOptions &options);

} // namespace dds::generator
