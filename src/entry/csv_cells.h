// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace dds::entry {

// The cells of the CSV tables the programs read (sweep lists, correction tables), as
// spreadsheets write them.

// Without the spaces and tabs around it, nor a line's carriage return.
std::string_view trimmedCell(std::string_view text);

// Without the double quotes a spreadsheet may put around it (and the spaces inside them).
std::string_view unquotedCell(std::string_view cell);

// What may stand between two cells: spreadsheets write ',' or ';' (by locale) or a tab.
inline constexpr std::string_view CsvSeparators = ",;\t";

// The cells of a row, each trimmed and unquoted; a row without a separator is one cell.
std::vector<std::string_view> csvCells(std::string_view line);

// Calls row(line, number) for each line of text that holds a row: trimmed, numbered from 1
// as an editor counts, blank lines and lines starting with '#' skipped.
void forEachCsvRow(std::string_view text,
                   const std::function<void(std::string_view line, int number)> &row);

} // namespace dds::entry
