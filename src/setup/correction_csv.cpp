// SPDX-License-Identifier: MIT
#include "setup/correction_csv.h"

#include "control/page_fields.h"
#include "control/refusal.h"
#include "entry/csv_cells.h"
#include "entry/number_text.h"
#include "entry/unit_text.h"
#include "setup/format_words.h"
#include "setup/number_fields.h"

namespace dds::setup {

namespace {

// Also the frequency of the first field, as the fields start at one step and not at 0.
constexpr int MegahertzPerField = 10;
// Used for writing only. The reader knows a header by its first cell not being a number, so other
// wording is skipped just as well.
constexpr std::string_view Header = "frequency_MHz,value_uW";

// A table's one error: thrown where it is found, caught by readCorrectionCsv.
struct TableError {
    std::string message;
};

// Field 0 gives (0 + 1) * 10 = 10 MHz and field 11 gives 120 MHz.
int fieldMegahertz(std::size_t field) {
    return static_cast<int>(field + 1) * MegahertzPerField;
}

// A cell's number, without the blanks around it, and the unit letters after it.
entry::Quantity splitUnit(std::string_view cell) {
    // The qualified name matters: without it this function would call itself.
    entry::Quantity quantity = entry::splitUnit(cell);
    // Copied into a new string before the assignment, because the trimmed view may point into the
    // very text being replaced.
    quantity.number = std::string(entry::trimmedCell(quantity.number));
    return quantity;
}

// The field (0 for 10 MHz … 11 for 120 MHz) a row's frequency names, if any.
std::optional<std::size_t> fieldOfFrequency(std::string_view cell) {
    const entry::Quantity quantity = splitUnit(cell);
    // A bare number is taken as MHz; another unit is refused, not converted.
    if (!quantity.unit.empty() && !entry::sameUnit(quantity.unit, "MHz"))
        return std::nullopt;
    const std::optional<long double> megahertz = entry::readFileNumber(quantity.number);
    if (!megahertz)
        return std::nullopt;
    for (std::size_t field = 0; field < control::CorrectionFieldCount; ++field) {
        // An exact comparison is sound here, as whole numbers this small have exact floating-point
        // values. 15 or 10.5 matches no field and is not rounded to a neighbour.
        if (*megahertz == fieldMegahertz(field))
            return field;
    }
    return std::nullopt;
}

// The value as the page's text, or the row's refusal.
std::string pageValue(std::string_view cell, std::size_t field, const std::string &where) {
    const control::FieldSpec spec = control::page_fields::correctionValue(static_cast<int>(field));
    const std::string allowed =
        " (allowed: " + control::rangeText(spec.range) + " " + std::string(spec.unit) + ")";
    const entry::Quantity quantity = splitUnit(cell);
    // Starts as the whole cell and is narrowed only when there is both a number and a unit. "500
    // uW" is checked as "500", while "abc" stays whole and is refused as not a number.
    std::string_view number = cell;
    // Letters alone are no number rather than a number in a wrong unit.
    if (!quantity.unit.empty() && !quantity.number.empty()) {
        if (!entry::sameUnit(quantity.unit, spec.unit))
            throw TableError{where + " value " + quoted(cell) + " has a wrong unit" + allowed};
        number = quantity.number;
    }
    // Two forms are checked: `number` must be a number as files write it, and `page` must pass the
    // page's rule. The file form comes first, so its refusal decides when both would fail.
    const std::string page = swapSeparator(number);
    std::optional<control::RefusalReason> why;
    if (!entry::isFileNumber(number))
        why = control::RefusalReason::NotANumber;
    else if (const std::optional<control::Refusal> refused = control::refusalOf(page, spec))
        why = refused->why;
    if (why)
        throw TableError{where + " value " + quoted(cell) + " " +
                         std::string(control::reasonText(*why)) + allowed};
    return page;
}

CorrectionValues readRows(std::string_view text, const std::string &source) {
    // Checked before any row is parsed; a text of exactly the limit still passes.
    if (text.size() > MaxCorrectionCsvBytes)
        throw TableError{source + " is too long for a table of " +
                         std::to_string(control::CorrectionFieldCount) + " rows"};
    // Optional, so that a row not yet seen can be told from one that was given. Both the duplicate
    // check and the completeness check rest on this.
    std::array<std::optional<std::string>, control::CorrectionFieldCount> rows;
    bool firstRow = true;
    entry::forEachCsvRow(text, [&](std::string_view line, int lineNumber) {
        const std::string where = source + " line " + std::to_string(lineNumber);

        const std::vector<std::string_view> cells = entry::csvCells(line);
        const std::string_view frequency = cells.front();
        // The unit is split off first, so a table that starts with "10 MHz" keeps that row as
        // data. Only the first row can be a header; later words in this column are refused as a
        // frequency.
        const bool header = firstRow && !entry::isFileNumber(splitUnit(frequency).number);
        firstRow = false;
        // Left before the column count is checked, so a header may have any number of columns.
        if (header)
            return;
        // Must come before cells[1] is read.
        if (cells.size() != 2)
            throw TableError{where + ": expected two columns, MHz and uW"};
        const std::string_view value = cells[1];
        const std::optional<std::size_t> field = fieldOfFrequency(frequency);
        if (!field)
            throw TableError{where + ": frequency " + quoted(frequency) +
                             " is not one of 10, 20, ... 120 MHz"};
        // A repeated frequency is refused even when its value is the same, and before that value
        // is looked at.
        if (rows[*field])
            throw TableError{where + ": a second value for " +
                             std::to_string(fieldMegahertz(*field)) + " MHz"};
        rows[*field] = pageValue(value, *field, where);
    });

    // Reached only when every row was accepted. Gaps are looked for in frequency order, so with 30
    // and 70 MHz both missing the message names 30 MHz.
    CorrectionValues values;
    for (std::size_t field = 0; field < rows.size(); ++field) {
        if (!rows[field])
            throw TableError{source + ": no value for " + std::to_string(fieldMegahertz(field)) +
                             " MHz"};
        values[field] = std::move(*rows[field]);
    }
    return values;
}

} // namespace

dds::Result<CorrectionValues> readCorrectionCsv(std::string_view bytes, const std::string &source) {
    try {
        // The exception is what leaves the row callback at the first bad row. It ends here, so
        // callers see a refusal as a result; other exceptions pass through.
        return readRows(bytes, source);
    } catch (const TableError &refused) {
        return dds::Refused{refused.message};
    }
}

// Values are written as held, with no check. The separator is swapped back as pageValue swapped it
// in, and the header's first cell is no number, so readCorrectionCsv skips it.
std::string writeCorrectionCsv(const control::CorrectionInputs &inputs) {
    std::string csv(Header);
    csv += '\n';
    for (std::size_t field = 0; field < inputs.values.size(); ++field)
        csv += std::to_string(fieldMegahertz(field)) + "," + swapSeparator(inputs.values[field]) +
               "\n";
    return csv;
}

} // namespace dds::setup
