// SPDX-License-Identifier: MIT
#include "generator/program_options.h"

namespace dds::generator {

namespace {

// Each name is used both to define its option and to read it back, so the two cannot drift apart.
const QString SerialOption = QStringLiteral("serial");
const QString SimulateOption = QStringLiteral("simulate");
const QString WireLogOption = QStringLiteral("wire-log");

} // namespace

// An option with a value name takes an argument; --simulate has none and is a plain flag.
QList<QCommandLineOption> programOptions() {
    return {
        {SerialOption,
         QStringLiteral("The generator with this serial number (see 'dds-ctl list'); without "
                        "it, the first one found."),
         QStringLiteral("SN")},
        {SimulateOption,
         QStringLiteral("Drive a simulated generator of this program's own instead of the USB "
                        "hardware.")},
        {WireLogOption,
         QStringLiteral("Write every report sent to the generator ('<ms> > 00 20 ...') and read "
                        "from it ('<ms> < 00 00 ...') to FILE."),
         QStringLiteral("FILE")},
    };
}

ProgramOptions readProgramOptions(const QCommandLineParser &parser) {
    // An option not given reads as an empty string, which chooseBackend takes as no wire log. The
    // order must match the members of ProgramOptions.
    return {parser.value(SerialOption), parser.isSet(SimulateOption), parser.value(WireLogOption)};
}

} // namespace dds::generator
