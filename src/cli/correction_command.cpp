// SPDX-License-Identifier: MIT
#include "cli/correction_command.h"

#include "cli/command_generator.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/value_checks.h"
#include "control/page_fields.h"
#include "entry/number_text.h"

#include <QFile>
#include <cstdio>
#include <optional>

namespace dds::cli {

namespace {

constexpr int MegahertzPerField = 10;
// A table file is a dozen short rows; anything far longer is not one.
constexpr std::size_t MaxCsvBytes = 64 * 1024;

int fieldMegahertz(std::size_t field) {
    return static_cast<int>(field + 1) * MegahertzPerField;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The field (0 for 10 MHz … 11 for 120 MHz) a row's frequency names, if any.
std::optional<std::size_t> fieldOfFrequency(std::string_view typed) {
    const Quantity quantity = splitUnit(typed);
    if (!quantity.unit.empty() && !sameUnit(quantity.unit, "MHz"))
        return std::nullopt;
    if (!entry::isNumberText(quantity.number))
        return std::nullopt;
    const long double megahertz = entry::StrToFloat(quantity.number);
    for (std::size_t field = 0; field < control::CorrectionFieldCount; ++field) {
        if (megahertz == fieldMegahertz(field))
            return field;
    }
    return std::nullopt;
}

} // namespace

CorrectionTable correctionFromArguments(const std::vector<std::string> &values) {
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

CorrectionTable correctionFromCsv(std::string_view text, const std::string &source) {
    if (text.size() > MaxCsvBytes)
        throw BadInput(source + " is too long for a table of " +
                       std::to_string(control::CorrectionFieldCount) + " rows");
    std::array<std::optional<CorrectionValue>, control::CorrectionFieldCount> rows;
    bool firstRow = true;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        const std::string where = source + " line " + std::to_string(lineNumber);

        const std::size_t comma = line.find_first_of(",;\t");
        const std::string_view frequency =
            trimmed(comma == std::string_view::npos ? line : line.substr(0, comma));
        const std::string_view value =
            comma == std::string_view::npos ? std::string_view{} : trimmed(line.substr(comma + 1));
        const bool header = firstRow && !entry::isNumberText(splitUnit(frequency).number);
        firstRow = false;
        if (header)
            continue;
        if (comma == std::string_view::npos ||
            value.find_first_of(",;\t") != std::string_view::npos)
            throw BadInput(where + ": expected two columns, MHz and uW");
        const std::optional<std::size_t> field = fieldOfFrequency(frequency);
        if (!field)
            throw BadInput(where + ": frequency '" + std::string(frequency) +
                           "' is not one of 10, 20, ... 120 MHz");
        if (rows[*field])
            throw BadInput(where + ": a second value for " +
                           std::to_string(fieldMegahertz(*field)) + " MHz");
        rows[*field] = CorrectionValue{std::string(value), where + " value"};
    }

    CorrectionTable table;
    for (std::size_t field = 0; field < rows.size(); ++field) {
        if (!rows[field])
            throw BadInput(source + ": no value for " + std::to_string(fieldMegahertz(field)) +
                           " MHz");
        table[field] = *rows[field];
    }
    return table;
}

std::vector<protocol::OutputReport> correctionReports(const CorrectionTable &table,
                                                      bool correctionOn) {
    control::CorrectionInputs inputs;
    inputs.correctionOn = correctionOn;
    std::vector<TypedValue> values;
    for (std::size_t field = 0; field < table.size(); ++field) {
        values.push_back(
            typedValue(field, table[field].name, table[field].typed,
                       control::page_fields::correctionValue(static_cast<int>(field))));
        inputs.values[field] = values.back().number;
    }

    const control::CorrectionResult result = control::correctionSet(inputs);
    requireAccepted(values, result.refused);
    if (result.error)
        throw BadInput(*result.error);
    return result.reports;
}

namespace {

// Far more than a table of a dozen rows; a bigger file is refused by the parser.
constexpr qint64 MaxTableFileBytes = 1024 * 1024;

std::string readTableFile(const QString &name) {
    QFile file(name);
    const bool opened = name == QStringLiteral("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                    : file.open(QIODevice::ReadOnly);
    if (!opened)
        throw BadInput("cannot read " + name.toStdString() + ": " +
                       file.errorString().toStdString());
    const QByteArray content = file.read(MaxTableFileBytes + 1);
    return content.toStdString();
}

// The Power correction page's Set; the whole table is checked before the generator is taken.
int runCorrection(const Invocation &invocation) {
    const bool off = invocation.parser.isSet(QStringLiteral("off"));
    CorrectionTable table;
    if (const std::optional<std::string> csv = invocation.value("csv")) {
        if (!invocation.positional.isEmpty())
            throw BadInput("give the twelve values or --csv FILE, not both");
        const QString name = QString::fromStdString(*csv);
        table = correctionFromCsv(readTableFile(name), *csv == "-" ? "standard input" : *csv);
    } else {
        table = correctionFromArguments(invocation.positionalValues());
    }
    control::PageResult result;
    result.page = control::Page::Correction;
    result.reports = correctionReports(table, !off);
    return applyAndFinish(invocation, result);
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
    };
}

} // namespace dds::cli
