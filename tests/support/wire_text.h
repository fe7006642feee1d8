// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report.h"

#include <string>
#include <string_view>
#include <vector>

namespace dds::test {

using Reports = std::vector<protocol::Report>;

// "00 20 00 DD 0E E9 02 5A 0C" as a report. Anything but nine hex bytes throws
// std::invalid_argument, so a mistyped expectation fails loudly instead of reading as zeros.
protocol::Report hexReport(std::string_view text);

// A report as "00 20 00 DD 0E E9 02 5A 0C", so a failing comparison shows the wire.
std::string hexText(const protocol::Report &report);

// One line per report, in order.
std::vector<std::string> hexLines(const Reports &reports);

} // namespace dds::test
