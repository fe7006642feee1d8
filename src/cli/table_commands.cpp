// SPDX-License-Identifier: MIT
#include "cli/command_runs.h"
#include "cli/command_support.h"
#include "cli/correction_request.h"
#include "cli/exit_codes.h"
#include "cli/pll_request.h"
#include "cli/presets_request.h"

#include <QFile>

#include <cstdio>

namespace dds::cli {

namespace {

// Far more than a table of a dozen rows; a bigger file is refused by the parser.
constexpr qint64 MaxTableFileBytes = 1024 * 1024;

// Reports computed in full before the generator is opened; then sent and written.
int sendAll(const Invocation &invocation, const std::vector<protocol::OutputReport> &reports) {
    // openSession sets this when it returns no session, and the command then ends with that code.
    int exitCode = ExitOk;
    const std::unique_ptr<GeneratorSession> session = openSession(invocation, &exitCode);
    if (!session)
        return exitCode;
    session->submit(reports);
    return finishWhenWritten(*session);
}

std::string readTableFile(const QString &name) {
    QFile file(name);
    // Qt does not close a handle it was given, so stdin outlives the QFile.
    const bool opened = name == QStringLiteral("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                    : file.open(QIODevice::ReadOnly);
    if (!opened)
        throw BadInput("cannot read " + name.toStdString() + ": " +
                       file.errorString().toStdString());
    // One byte more than the limit is enough to show the parser that the file is too big, without
    // loading the rest.
    const QByteArray content = file.read(MaxTableFileBytes + 1);
    return content.toStdString();
}

} // namespace

int runPresets(const Invocation &invocation) {
    // The reports are an argument, so they are complete before sendAll opens a session; a throw
    // while they are built leaves the generator untouched.
    return sendAll(invocation, presetsReports(invocation.positionalValues()));
}

int runCorrection(const Invocation &invocation) {
    const bool off = invocation.parser.isSet(QStringLiteral("off"));
    CorrectionTable table;
    if (const std::optional<std::string> csv = invocation.value("csv")) {
        // Checked before the file is opened, so a mixed command line is refused even if the file
        // cannot be read.
        if (!invocation.positional.isEmpty())
            throw BadInput("give the twelve values or --csv FILE, not both");
        const QString name = QString::fromStdString(*csv);
        table = correctionFromCsv(readTableFile(name), *csv == "-" ? "standard input" : *csv);
    } else {
        table = correctionFromArguments(invocation.positionalValues());
    }
    // --off still needs a full table: the values are sent either way and only the state flag
    // changes.
    return sendAll(invocation, correctionReports(table, !off));
}

int runPll(const Invocation &invocation) {
    // The three options are passed on as typed, and one that was not given stays an empty
    // optional.
    return sendAll(invocation, pllReports(invocation.value("mult"), invocation.value("pump"),
                                          invocation.value("fs")));
}

} // namespace dds::cli
