// SPDX-License-Identifier: MIT
// What the response tests of `dds-ctl` share: the modelled band-pass, files read back, and the
// sweep plan whose reports a response must send.
#pragma once

#include "cli/sweep_command.h"
#include "support/control_cases.h"

#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace response_cases {

using control_cases::MHz;
using control_cases::Reports;

// A band-pass as a detector sees it: 0 dBm less a loss that grows away from 10 MHz.
inline double bandPass(std::int64_t millihertz, std::size_t) {
    const double octaves = std::log2(static_cast<double>(millihertz) / (10.0 * MHz));
    return -3 - 6 * octaves * octaves;
}

inline std::string readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

inline std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

// The plan of `dds-ctl sweep 1 100 --points 5 --log --power 0 --once`, report by report.
inline Reports sweepPlanReports() {
    const dds::cli::SweepRequest sweep = dds::cli::parseSweep({.positional = {"1", "100"},
                                                               .interval = "10",
                                                               .power = "0",
                                                               .points = "5",
                                                               .log = true,
                                                               .once = true});
    Reports reports;
    for (const auto &point : sweep.plan->cycle)
        reports.push_back(point.report);
    return reports;
}

inline std::int64_t millihertzOf(const std::string &hex) {
    const dds::protocol::OutputReport report = control_cases::report(hex);
    std::int64_t millihertz = 0;
    for (int i = 6; i >= 2; --i)
        millihertz = millihertz << 8 | report[i];
    return millihertz;
}

} // namespace response_cases
