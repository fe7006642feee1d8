// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_plan.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dds::cli {

// The points of `dds-ctl sweep --list FILE`, as the file gives them.
struct SweepList {
    control::ListSweep sweep;
    // The first row that gives no dwell: the sweep's --interval must stand in for it.
    std::optional<int> firstLineWithoutDwell;
};

// A list of MaxSweepPoints rows needs far less; a bigger file is refused unread.
inline constexpr std::size_t MaxSweepListBytes = 1024 * 1024;

// Rows "frequency_Hz,power_dBm[,dwell_ms]" (',' ';' or tab between cells, '.' as the
// decimal separator whatever the locale, a cell may be in double quotes). A first row that
// does not start with a number is a header; blank lines and lines starting with '#' are
// skipped. Every value is checked here against the generator's ranges, so a refusal names
// the file's line: throws BadInput("<source> line 4: power '12' not in -25 to 10 dBm").
SweepList sweepListFromCsv(std::string_view text, const std::string &source);

// The file `name` ('-': standard input) read whole when it is at most MaxSweepListBytes,
// else refused without reading the rest; then sweepListFromCsv. Throws BadInput.
SweepList readSweepListFile(const std::string &name);

} // namespace dds::cli
