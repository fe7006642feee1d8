// SPDX-License-Identifier: MIT
#include "entry/csv_cells.h"

namespace dds::entry {

// Cuts CSV text into rows and cells as views into the caller's text, which must therefore outlive
// them. A row reaches the callback already trimmed, and csvCells then splits it, trimming before
// it unquotes.
std::string_view trimmedCell(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string_view unquotedCell(std::string_view cell) {
    // A lone quote is both front and back; without the size test, size() - 2 would wrap.
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        return trimmedCell(cell.substr(1, cell.size() - 2));
    return cell;
}

std::vector<std::string_view> csvCells(std::string_view line) {
    std::vector<std::string_view> cells;
    for (;;) {
        const std::size_t end = line.find_first_of(CsvSeparators);
        // With no separator left, end is npos and substr takes the rest, so an empty line gives
        // one empty cell.
        cells.push_back(unquotedCell(trimmedCell(line.substr(0, end))));
        if (end == std::string_view::npos)
            return cells;
        line.remove_prefix(end + 1);
    }
}

void forEachCsvRow(std::string_view text,
                   const std::function<void(std::string_view line, int number)> &row) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmedCell(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before the skip test, so skipped lines keep their numbers.
        ++number;
        if (!line.empty() && line.front() != '#')
            row(line, number);
    }
}

} // namespace dds::entry
