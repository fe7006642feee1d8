// SPDX-License-Identifier: MIT
#pragma once

#include "control/correction_page.h"
#include "protocol/report.h"

#include <array>
#include <string>
#include <vector>

namespace dds::cli {

// One correction value as typed, and how messages name it ("value for 50 MHz").
struct CorrectionValue {
    std::string typed;
    std::string name;
};
using CorrectionTable = std::array<CorrectionValue, control::CorrectionFieldCount>;

// The twelve values given on the command line, for 10, 20, … 120 MHz.
CorrectionTable correctionFromArguments(const std::vector<std::string> &values);

// `correction V1 … V12 [--off]`: the Power correction page's thirteen points and the
// correction state. The whole table is checked before anything is sent: a value the page
// would replace by its fallback, or that is not a whole number, is refused (BadInput).
std::vector<protocol::OutputReport> correctionReports(const CorrectionTable &table,
                                                      bool correctionOn);

// The page's inputs for the same table, checked as correctionReports checks them.
control::CorrectionInputs correctionInputs(const CorrectionTable &table, bool correctionOn);

} // namespace dds::cli
