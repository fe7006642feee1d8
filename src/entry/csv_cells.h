// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string_view>

namespace dds::entry {

// The cells of the CSV tables the programs read (sweep lists, correction tables), as
// spreadsheets write them.

// Without the spaces and tabs around it, nor a line's carriage return.
std::string_view trimmedCell(std::string_view text);

// Without the double quotes a spreadsheet may put around it (and the spaces inside them).
std::string_view unquotedCell(std::string_view cell);

// Calls row(line, number) for each line of text that holds a row: trimmed, numbered from 1
// as an editor counts, blank lines and lines starting with '#' skipped.
void forEachCsvRow(std::string_view text,
                   const std::function<void(std::string_view line, int number)> &row);

} // namespace dds::entry
