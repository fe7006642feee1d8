// SPDX-License-Identifier: MIT
#include "cli/command_line.h"
#include "cli/command_runs.h"
#include "cli/serve_command.h"

namespace dds::cli {

namespace {

// Builds the table that tells dds-ctl which commands exist, how each is worded in the help, what
// operands and options it takes and which function runs it. makeCommands() fills the table entry
// by entry, and commands() builds it on first use and hands out the same table afterwards. Nothing
// here parses or checks a value: the ranges in the texts are words for the reader, and the run
// functions have to enforce them. A changed limit therefore has to be changed in both places.
QCommandLineOption valueOption(const QString &name, const QString &description,
                               const QString &valueName) {
    // In Qt a non-empty value name is what makes an option expect a value. Options given as a bare
    // name and description, such as json, watch and off, are plain switches.
    return QCommandLineOption(name, description, valueName);
}

// Each entry is filled by position: name, summary, long help, operands, least and greatest number
// of operands, options, run function. The two counts sit side by side as plain integers, so
// swapping them would still compile.
std::vector<CommandSpec> makeCommands() {
    std::vector<CommandSpec> table;

    // Takes no operands (0 to 0) and no options.
    table.push_back({
        QStringLiteral("list"),
        QStringLiteral("List the attached generators."),
        QStringLiteral(
            "Lists the attached generators (USB 16c0:05df), one per line, tab-separated: path, "
            "serial number, release (Ver=a.b.c.d), manufacturer and product. Other devices "
            "built on the same USB id show here too; their manufacturer and product strings "
            "tell them apart."),
        {},
        0,
        0,
        {},
        runList,
    });

    // Both options are switches and either may be given. The 500 ms in the text repeats
    // StatusInterval from command_support.h by hand, so the two have to be changed together.
    table.push_back({
        QStringLiteral("status"),
        QStringLiteral("Show the generator's status."),
        QStringLiteral(
            "Asks the generator for its status and shows it as the Status page words it: "
            "frequency, output power, clock source, control mode, PLL, charge pump, power "
            "correction and power supply."),
        {},
        0,
        0,
        {
            {QStringLiteral("json"),
             QStringLiteral("Print one JSON object with numbers for scripts: frequency_mHz, "
                            "power_uW, power_dBm, flags and each flag.")},
            {QStringLiteral("watch"),
             QStringLiteral("Ask every 500 ms, as the window does, and print a line per report "
                            "until Ctrl-C.")},
        },
        runStatus,
    });

    // One or two operands: "set 12.5MHz" is enough, and "set 12.5MHz 5dBm" adds the power. The
    // brackets in [POWER] show in the usage line what the counts 1 and 2 say in numbers, so the
    // two must agree.
    table.push_back({
        QStringLiteral("set"),
        QStringLiteral("Set frequency, power, clock source and control mode."),
        QStringLiteral(
            "Sends what the Manual settings page's Set sends: control mode, clock source, then "
            "the output frequency and power. A setting left out keeps what the generator "
            "reports. Example: dds-ctl set 12.5MHz 5dBm --clock internal"),
        {
            {QStringLiteral("FREQ"),
             QStringLiteral("Output frequency, 1 to 200 MHz, with the unit Hz, kHz or MHz (no "
                            "unit: MHz): 12.5MHz, 12500kHz, 12500000Hz."),
             {}},
            {QStringLiteral("POWER"), QStringLiteral("Output power, -25 to 10 dBm (5dBm, -10)."),
             QStringLiteral("[POWER]")},
        },
        1,
        2,
        {
            valueOption(QStringLiteral("clock"),
                        QStringLiteral("Clock source: internal or external."),
                        QStringLiteral("SOURCE")),
            valueOption(QStringLiteral("control"),
                        QStringLiteral("Control mode: software (this program) or panel (the "
                                       "generator's front panel)."),
                        QStringLiteral("MODE")),
        },
        runSet,
    });

    // Exactly three operands. The example sends 1, 1.5, 2 and 2.5 MHz and then starts again at 1,
    // because 3 is not below STOP; --count 8 thus makes two full passes. Qt has no required
    // options, so "(required)" on interval and power is only text here, and the run function has
    // to notice when one is missing.
    table.push_back({
        QStringLiteral("sweep"),
        QStringLiteral("Run a stepped frequency sweep."),
        QStringLiteral(
            "Runs the Sweep page's sweep: START at once, then one step per interval while the "
            "next point stays below STOP, then START again. Runs until Ctrl-C unless --for or "
            "--count ends it; no point is sent after a stop. Frequencies in MHz. Example: "
            "dds-ctl sweep 1 0.5 3 --interval 100 --power -10 --count 8"),
        {
            {QStringLiteral("START"), QStringLiteral("First frequency, 1 to 200 MHz."), {}},
            {QStringLiteral("STEP"), QStringLiteral("Step, 0.0000001 to 200 MHz."), {}},
            {QStringLiteral("STOP"),
             QStringLiteral("Bound every point stays below, 1 to 200 MHz."),
             {}},
        },
        3,
        3,
        {
            valueOption(QStringLiteral("interval"),
                        QStringLiteral("Time between two points, 10 to 60000 ms (required)."),
                        QStringLiteral("MS")),
            valueOption(QStringLiteral("power"),
                        QStringLiteral("Output power of every point, -25 to 10 dBm (required)."),
                        QStringLiteral("DBM")),
            valueOption(QStringLiteral("for"), QStringLiteral("Stop after this many seconds."),
                        QStringLiteral("SECONDS")),
            valueOption(QStringLiteral("count"),
                        QStringLiteral("Stop after this many points, the first one included."),
                        QStringLiteral("N")),
        },
        runSweep,
    });

    // One operand entry describes all eight words, which is why the counts are 8 and 8 although
    // the list has a single element. The words go in pairs: in the example the third pair, 30 -5,
    // makes preset 3 30 MHz at -5 dBm.
    table.push_back({
        QStringLiteral("presets"),
        QStringLiteral("Store the four presets in the generator."),
        QStringLiteral("Sends what the Presets page's Set sends: presets 1 to 4, each a frequency "
                       "(1 to 200 MHz) and a power (-25 to 10 dBm). All eight values are checked "
                       "before anything is sent. Example: dds-ctl presets 10 0 20 0 30 -5 40 -10"),
        {
            {QStringLiteral("F1 P1 ... F4 P4"),
             QStringLiteral("Frequency (MHz) and power (dBm) of presets 1 to 4."),
             QStringLiteral("F1 P1 F2 P2 F3 P3 F4 P4")},
        },
        8,
        8,
        {},
        runPresets,
    });

    // The least count is 0 because --csv can supply the values instead of the command line. The
    // counts alone therefore also let through, say, five values; telling a full set of twelve from
    // a partial one is left to the command itself.
    table.push_back({
        QStringLiteral("correction"),
        QStringLiteral("Load the power-correction table and switch correction on or off."),
        QStringLiteral(
            "Sends what the Power correction page's Set sends: the thirteen correction points "
            "(the values for 10, 20, ... 120 MHz, in whole uW from 0 to 10000; the 10 MHz value "
            "twice), then correction on, or off with --off. The table is checked whole before "
            "anything is sent."),
        {
            {QStringLiteral("V1 ... V12"),
             QStringLiteral("The values for 10, 20, ... 120 MHz, in uW."),
             QStringLiteral("[V1 ... V12]")},
        },
        0,
        12,
        {
            valueOption(QStringLiteral("csv"),
                        QStringLiteral("Read the values from FILE ('-': standard input): rows of "
                                       "MHz,uW for each of 10, 20, ... 120 MHz; a header row is "
                                       "allowed."),
                        QStringLiteral("FILE")),
            {QStringLiteral("off"), QStringLiteral("Switch the correction off (default: on).")},
        },
        runCorrection,
    });

    // Everything is given through options, so an operand is one too many. As with sweep, the table
    // cannot express that all three options are required; the help says so and the run function
    // must check it.
    table.push_back({
        QStringLiteral("pll"),
        QStringLiteral("Set the PLL multiplier, charge pump and sample clock."),
        QStringLiteral("Sends what the PLL settings page's Set sends: the PLL configuration and "
                       "the sample clock. The generator does not report its multiplier or Fs, so "
                       "all three options are required. Example: dds-ctl pll --mult 5 --pump 150 "
                       "--fs 400"),
        {},
        0,
        0,
        {
            valueOption(QStringLiteral("mult"),
                        QStringLiteral("Reference multiplier: off, or 4 to 20."),
                        QStringLiteral("off|N")),
            valueOption(QStringLiteral("pump"),
                        QStringLiteral("Charge-pump current: 75, 100, 125 or 150 uA."),
                        QStringLiteral("UA")),
            valueOption(QStringLiteral("fs"), QStringLiteral("Sample clock: 400 or 320 MHz."),
                        QStringLiteral("400|320")),
        },
        runPll,
    });

    // This entry is built by its own function from serve_command.h, and being appended last it
    // also stands last in the table.
    table.push_back(serveCommand());

    return table;
}

} // namespace

// The table is a function-local static: it is built once, on the first call, and C++ makes that
// first call thread-safe. The reference stays valid until the program ends, so callers may keep
// pointers to entries.
const std::vector<CommandSpec> &commands() {
    static const std::vector<CommandSpec> table = makeCommands();
    return table;
}

} // namespace dds::cli
