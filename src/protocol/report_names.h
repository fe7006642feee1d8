// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report.h"

#include <string>
#include <vector>

namespace dds::protocol {

// What an output report sets, in the words the user reads when it could not be written:
// "control mode", "clock source", "output frequency and power", "preset 2",
// "correction point 13", "status request"...
std::string reportName(const OutputReport &report);

// The names of the reports, in order, joined with commas ("control mode, clock source").
std::string reportNames(const std::vector<OutputReport> &reports);

} // namespace dds::protocol
