// SPDX-License-Identifier: MIT
#include "support/wire_log.h"

#include <algorithm>

namespace dds::test {

namespace {
// The command code sits at a fixed offset in each report; both filters below depend on this one
// byte.
std::uint8_t codeOf(const protocol::Report &report) {
    return report[protocol::layout::CodeOffset];
}
} // namespace

std::vector<sim::WireEntry> commandEntries(const sim::SimulatedGenerator &generator) {
    // auto makes this a copy, so erasing the status requests leaves the generator's own log as it
    // was.
    auto log = generator.wireLog();
    std::erase_if(log,
                  [](const sim::WireEntry &e) { return codeOf(e.report) == protocol::CMD_STATUS; });
    return log;
}

// Built on commandEntries(), so both return the same reports in the same order.
Reports commands(const sim::SimulatedGenerator &generator) {
    Reports reports;
    for (const sim::WireEntry &entry : commandEntries(generator))
        reports.push_back(entry.report);
    return reports;
}

// Counts over the unfiltered log, so status requests can be counted here too.
std::size_t countReports(const sim::SimulatedGenerator &generator, std::uint8_t code) {
    const auto log = generator.wireLog();
    return static_cast<std::size_t>(
        std::count_if(log.begin(), log.end(),
                      [code](const sim::WireEntry &e) { return codeOf(e.report) == code; }));
}

QStringList hexStringList(const Reports &reports) {
    QStringList lines;
    for (const std::string &line : hexLines(reports))
        lines << QString::fromStdString(line);
    return lines;
}

} // namespace dds::test
