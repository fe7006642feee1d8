// SPDX-License-Identifier: MIT
#include "cli/discover_command.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/output.h"
#include "dnssd/service_browser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace dds::cli {

namespace {

// Finds the generators announced on the local network and prints them. runDiscover() checks the
// timeout, browses for at most that long, and passes what was found to one of two formatters: an
// aligned table or a JSON array. Results go to stdout and remarks to stderr, so a script reading
// the pipe sees nothing but data. The formatters only turn a list into text and do no output
// themselves.
const QString JsonOption = QStringLiteral("json");
const QString TimeoutOption = QStringLiteral("timeout");
constexpr double DefaultTimeoutSeconds = 3;
constexpr double MaxTimeoutSeconds = 60;

// Gives the waiting time in whole milliseconds: 3000 when the option is absent, 2500 for "2.5".
// Throws BadInput for anything outside the range above 0 up to 60 seconds.
std::chrono::milliseconds timeoutOf(const std::optional<std::string> &typed) {
    if (!typed)
        return std::chrono::milliseconds(static_cast<int>(DefaultTimeoutSeconds * 1000));
    double seconds = 0;
    const char *end = typed->data() + typed->size();
    const auto [stop, ec] = std::from_chars(typed->data(), end, seconds);
    // from_chars stops at the first character it cannot use, so comparing stop with end is what
    // refuses "3s". It also reads "inf" and "nan" as numbers, hence the test for a finite value.
    if (typed->empty() || ec != std::errc{} || stop != end || !std::isfinite(seconds) ||
        seconds <= 0 || seconds > MaxTimeoutSeconds)
        throw BadInput("timeout '" + *typed + "' is not a number of seconds (allowed: more than " +
                       "0, up to 60)");
    // A tiny but valid value such as 0.0004 would round to 0 ms; it is raised to 1 ms so that a
    // positive timeout stays positive.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

// Browses the network, then prints what answered: a table for people, a JSON array for
// scripts.
int runDiscover(const Invocation &invocation) {
    // Evaluated first, so a bad timeout is refused before any browsing starts.
    const std::chrono::milliseconds timeout = timeoutOf(invocation.value(TimeoutOption));
    const dnssd::BrowseResult result = dnssd::browseGenerators(timeout);
    // A failed browse is kept apart from an empty result: this one exits with ExitNoGenerator,
    // while finding nothing exits with ExitOk.
    if (!result.error.isEmpty()) {
        complain(QStringLiteral("cannot browse the network: %1").arg(result.error));
        return ExitNoGenerator;
    }
    // Tested before the check for an empty list, so that scripts get [] and not a remark on stderr
    // with empty output.
    if (invocation.parser.isSet(JsonOption)) {
        printLine(discoveredJson(result.found));
        return ExitOk;
    }
    if (result.found.empty()) {
        complain(QStringLiteral("no generator announced on the network"));
        return ExitOk;
    }
    for (const std::string &line : discoveredTable(result.found))
        printLine(line);
    return ExitOk;
}

} // namespace

// The headings are simply the first row, so they take part in the width calculation and a column
// is never narrower than its title.
std::vector<std::string> discoveredTable(const std::vector<dnssd::AnnouncedGenerator> &found) {
    const QStringList headings{QStringLiteral("INSTANCE"), QStringLiteral("HOST"),
                               QStringLiteral("ADDRESS"), QStringLiteral("PORT"),
                               QStringLiteral("SERIAL")};
    std::vector<QStringList> rows{headings};
    for (const dnssd::AnnouncedGenerator &generator : found)
        rows.push_back({generator.instance, generator.host, generator.address,
                        QString::number(generator.port), generator.serial});
    std::vector<qsizetype> widths(headings.size(), 0);
    for (const QStringList &row : rows) {
        // Widths are counted in QString units, not in display cells.
        for (qsizetype column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    }
    std::vector<std::string> lines;
    for (const QStringList &row : rows) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column) {
            const bool last = column + 1 == row.size();
            // Each column is padded to its widest cell plus two spaces: with ports of four digits
            // the PORT column takes 6 characters. The last column is left unpadded, so lines do
            // not end in blanks.
            line += last ? row[column] : row[column].leftJustified(widths[column] + 2);
        }
        lines.push_back(line.toStdString());
    }
    return lines;
}

// The port goes in as a number, whereas the table needs it as text. An empty list gives [].
std::string discoveredJson(const std::vector<dnssd::AnnouncedGenerator> &found) {
    QJsonArray array;
    for (const dnssd::AnnouncedGenerator &generator : found) {
        array.append(QJsonObject{
            {QStringLiteral("instance"), generator.instance},
            {QStringLiteral("host"), generator.host},
            {QStringLiteral("address"), generator.address},
            {QStringLiteral("port"), generator.port},
            {QStringLiteral("serial"), generator.serial},
        });
    }
    // The compact form has no line breaks, so the whole array fits the single line that
    // printLine() writes.
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

// The option names are the constants runDiscover() looks up, so the two cannot drift apart. The
// default of 3 seconds in the help text, however, is written out by hand and has to follow
// DefaultTimeoutSeconds.
CommandSpec discoverCommand() {
    return {
        QStringLiteral("discover"),
        QStringLiteral("List the generators served on the network."),
        QStringLiteral(
            "Browses the local network through the Avahi daemon for SCPI servers that "
            "dds-ctl serve or dds-panel --scpi announce (DNS-SD, _scpi-raw._tcp) and lists "
            "them: instance, host, address, port and serial. None found is no failure: a "
            "line on stderr says so and the exit code is 0 (--json prints []). Exit code 1 "
            "when the network cannot be browsed (no Avahi daemon). Example: dds-ctl discover "
            "--json"),
        {},
        0,
        0,
        {
            {JsonOption,
             QStringLiteral("Print one JSON array for scripts: an object per server with "
                            "instance, host, address, port and serial.")},
            {TimeoutOption,
             QStringLiteral("Wait up to S seconds for answers (default 3; it ends sooner "
                            "once Avahi has heard from the network)."),
             QStringLiteral("S")},
        },
        runDiscover,
    };
}

} // namespace dds::cli
