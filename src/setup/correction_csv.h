// SPDX-License-Identifier: MIT
#pragma once

#include "control/correction_page.h"
#include "entry/result.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dds::setup {

// The Power correction page's table as CSV: rows "frequency_MHz,value_uW" for 10, 20, …
// 120 MHz, as spreadsheets and dds-ctl's `correction --csv` exchange it.

using CorrectionValues = std::array<std::string, control::CorrectionFieldCount>;

// A table is a dozen short rows; anything far longer is not one.
inline constexpr std::size_t MaxCorrectionCsvBytes = 64 * 1024;

// Each of 10, 20, … 120 MHz once, in any order; ',' ';' or a tab between the cells, which
// may be in double quotes; the frequency may end in "MHz" and the value in "uW" or "µW";
// '.' is the decimal separator whatever the locale. A first row that is not a number is a
// header; blank lines and lines starting with '#' are skipped. Every value is checked by the
// page's rule (a whole number of µW, 0 to 10000). The values in field order, as the page's
// texts; or, for the first row refused or a table not whole, the one message and no values
// ("table.csv line 6 value '20000' is out of range (allowed: 0 to 10000 uW)"). `source`
// names the table in messages.
dds::Result<CorrectionValues> readCorrectionCsv(std::string_view bytes,
                                                const std::string &source = "correction table");

// The header row and the twelve rows in frequency order, values as the page holds them
// (with '.' as the separator), each line ending in a newline.
std::string writeCorrectionCsv(const control::CorrectionInputs &inputs);

} // namespace dds::setup
