// SPDX-License-Identifier: MIT
#include "cli/correction_command.h"

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/generator_link.h"
#include "cli/value_checks.h"
#include "control/page_fields.h"
#include "setup/correction_csv.h"

#include <QFile>
#include <cstdio>
#include <optional>

namespace dds::cli {

namespace {

// Turns twelve power values, given as arguments or read from a CSV file, into the inputs and
// reports of the Power correction page. Both sources become one table of typed texts, each with a
// name for messages, and that table goes through one check. Only then does sendPage open the
// generator, so a bad value ends the command as BadInput with nothing taken or sent.
constexpr int MegahertzPerField = 10;

// Fields count from 0, so the index is raised by one before scaling: field 0 gives 10 MHz, field 4
// gives 50 and field 11 gives 120.
int fieldMegahertz(std::size_t field) {
    return static_cast<int>(field + 1) * MegahertzPerField;
}

} // namespace

CorrectionTable correctionFromArguments(const std::vector<std::string> &values) {
    // The loop below indexes values by the table's size, so a shorter list has to be refused here
    // or it would be read past its end.
    if (values.size() != control::CorrectionFieldCount)
        throw BadInput("expected " + std::to_string(control::CorrectionFieldCount) +
                       " values (10, 20, ... 120 MHz) or --csv FILE, got " +
                       std::to_string(values.size()));
    CorrectionTable table;
    for (std::size_t field = 0; field < table.size(); ++field)
        table[field] = {values[field],
                        "value for " + std::to_string(fieldMegahertz(field)) + " MHz"};
    return table;
}

std::vector<protocol::OutputReport> correctionReports(const CorrectionTable &table,
                                                      bool correctionOn) {
    // Going through correctionInputs means that reports come only from a table that passed the
    // check; a refused value throws BadInput before the page function is asked for them.
    return control::correctionSet(correctionInputs(table, correctionOn)).reports;
}

control::CorrectionInputs correctionInputs(const CorrectionTable &table, bool correctionOn) {
    control::CorrectionInputs inputs;
    inputs.correctionOn = correctionOn;
    std::vector<TypedValue> values;
    for (std::size_t field = 0; field < table.size(); ++field) {
        // Keeps the typed text and its name beside the number, so that a refusal by the page can
        // be told in the user's own words.
        values.push_back(
            typedValue(field, table[field].name, table[field].typed,
                       control::page_fields::correctionValue(static_cast<int>(field))));
        inputs.values[field] = values.back().number;
    }

    // Run here for its verdict alone: the reports in this result are dropped, and the callers run
    // the page function again on the inputs returned.
    const control::CorrectionResult result = control::correctionSet(inputs);
    requireAccepted(values, result.refused);
    if (result.error)
        throw BadInput(*result.error);
    return inputs;
}

namespace {

// One byte more than a table may have, so that the reader refuses a longer file unread.
constexpr qint64 MaxTableFileBytes = static_cast<qint64>(setup::MaxCorrectionCsvBytes) + 1;

std::string readTableFile(const QString &name) {
    QFile file(name);
    // A name of just '-' means standard input, so a file really called that has to be given with a
    // path, such as ./-.
    const bool opened = name == QStringLiteral("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                    : file.open(QIODevice::ReadOnly);
    if (!opened)
        throw BadInput("cannot read " + name.toStdString() + ": " +
                       file.errorString().toStdString());
    const QByteArray content = file.read(MaxTableFileBytes);
    return content.toStdString();
}

// The Power correction page's Set; the whole table is checked before the generator is taken.
int runCorrection(const Invocation &invocation) {
    // --off changes only the correction state: the twelve values are still required, checked and
    // sent with it.
    const bool off = invocation.parser.isSet(QStringLiteral("off"));
    CorrectionTable table;
    if (const std::optional<std::string> csv = invocation.value("csv")) {
        if (!invocation.positional.isEmpty())
            throw BadInput("give the twelve values or --csv FILE, not both");
        const QString name = QString::fromStdString(*csv);
        // The reader checks every row and names the row it refuses.
        const dds::Result<setup::CorrectionValues> read =
            setup::readCorrectionCsv(readTableFile(name), *csv == "-" ? "standard input" : *csv);
        if (!read)
            throw BadInput(read.error());
        // The rows rejoin the path of the arguments as text, so they get the same names and the
        // same check as typed values.
        table = correctionFromArguments({read->begin(), read->end()});
    } else {
        table = correctionFromArguments(invocation.positionalValues());
    }
    // Has to come before sendPage, which opens the generator: a BadInput thrown here leaves the
    // generator untouched.
    const control::CorrectionInputs inputs = correctionInputs(table, !off);
    return sendPage(invocation, inputs, control::correctionSet(inputs));
}

} // namespace

CommandSpec correctionCommand() {
    return {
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
            {QStringLiteral("csv"),
             QStringLiteral("Read the values from FILE ('-': standard input): rows of MHz,uW for "
                            "each of 10, 20, ... 120 MHz; a header row is allowed."),
             QStringLiteral("FILE")},
            {QStringLiteral("off"), QStringLiteral("Switch the correction off (default: on).")},
        },
        runCorrection,
        true,
    };
}

} // namespace dds::cli
