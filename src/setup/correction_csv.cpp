// SPDX-License-Identifier: MIT
#include "setup/correction_csv.h"

#include "control/page_fields.h"
#include "control/refusal.h"
#include "entry/csv_cells.h"
#include "entry/number_text.h"
#include "setup/format_words.h"
#include "setup/number_fields.h"

namespace dds::setup {

namespace {

// Turns a correction table in CSV into one text per correction field, and such texts back into
// CSV. In reading, a row is split at its separator, its frequency picks the field, and its value
// is checked and stored under that field, so rows may come in any order. The reading code throws
// Refused at the first fault and readCorrectionCsv catches it, which gives the caller a whole
// table or a message. Texts change decimal separator through swapSeparator on the way in and on
// the way out.
constexpr int MegahertzPerField = 10;
constexpr std::string_view Separators = ",;\t";
constexpr std::string_view Header = "frequency_MHz,value_uW";

// Carries a finished message out of the row callback, past forEachCsvRow, to the catch in
// readCorrectionCsv.
struct Refused {
    std::string message;
};

// Fields count from 0 and frequencies from one step up: field 0 gives (0 + 1) * 10 = 10, field 11
// gives 120.
int fieldMegahertz(std::size_t field) {
    return static_cast<int>(field + 1) * MegahertzPerField;
}

// A cell's number and the unit letters after it ("10 MHz": "10", "MHz").
struct Quantity {
    std::string_view number;
    std::string_view unit;
};

// Walks back from the end over letters and non-ASCII bytes, the latter so that both bytes of "µ"
// go to the unit. The cell must come without trailing blanks: a space at the end stops the walk at
// once and leaves the unit empty.
Quantity splitUnit(std::string_view cell) {
    std::size_t end = cell.size();
    const auto isUnitByte = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte >= 0x80;
    };
    while (end > 0 && isUnitByte(cell[end - 1]))
        --end;
    return {entry::trimmedCell(cell.substr(0, end)), cell.substr(end)};
}

// Folds ASCII letters whatever the locale; the bytes of a UTF-8 character pass unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Unit names compare without regard to case; "µ" (micro sign or Greek mu) is "u".
bool sameUnit(std::string_view typed, std::string_view unit) {
    std::string folded;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const std::string_view rest = typed.substr(i);
        if (rest.starts_with("\xC2\xB5") || rest.starts_with("\xCE\xBC")) {
            folded.push_back('u');
            // Both spellings of "µ" take two bytes; this skips the second, so "µW" folds to "uw".
            ++i;
        } else {
            folded.push_back(lower(typed[i]));
        }
    }
    // The wanted unit is lowercased but its "µ" is not folded, so it has to be spelled with "u" to
    // match.
    std::string wanted;
    for (const char c : unit)
        wanted.push_back(lower(c));
    return folded == wanted;
}

// The field (0 for 10 MHz … 11 for 120 MHz) a row's frequency names, if any.
std::optional<std::size_t> fieldOfFrequency(std::string_view cell) {
    const Quantity quantity = splitUnit(cell);
    if (!quantity.unit.empty() && !sameUnit(quantity.unit, "MHz"))
        return std::nullopt;
    // Checked before the conversion, so a cell of letters alone, such as "MHz" with its empty
    // number, names no field.
    if (!isFileNumber(quantity.number))
        return std::nullopt;
    const long double megahertz = entry::StrToFloat(swapSeparator(quantity.number));
    for (std::size_t field = 0; field < control::CorrectionFieldCount; ++field) {
        // The match is exact, without rounding: "10" and "10.0" both give field 0, while "10.5"
        // gives none.
        if (megahertz == fieldMegahertz(field))
            return field;
    }
    return std::nullopt;
}

// The value as the page's text, or the row's refusal.
std::string pageValue(std::string_view cell, std::size_t field, const std::string &where) {
    const control::FieldSpec spec = control::page_fields::correctionValue(static_cast<int>(field));
    const std::string allowed =
        " (allowed: " + control::rangeText(spec.range) + " " + std::string(spec.unit) + ")";
    const Quantity quantity = splitUnit(cell);
    // Starts as the whole cell and is narrowed once a unit has matched: "500 uW" is checked as
    // "500", while "abc" stays whole and is refused as no number.
    std::string_view number = cell;
    // Letters alone are no number rather than a number in a wrong unit.
    if (!quantity.unit.empty() && !quantity.number.empty()) {
        if (!sameUnit(quantity.unit, spec.unit))
            throw Refused{where + " value " + quoted(cell) + " has a wrong unit" + allowed};
        number = quantity.number;
    }
    const std::string page = swapSeparator(number);
    std::optional<control::RefusalReason> why;
    // The file's shape is tested on the text before the separators trade places; the page's own
    // rule then sees the swapped text.
    if (!isFileNumber(number))
        why = control::RefusalReason::NotANumber;
    else if (const std::optional<control::Refusal> refused = control::refusalOf(page, spec))
        why = refused->why;
    if (why) {
        const char *reason = *why == control::RefusalReason::NotANumber ? "is not a number"
                             : *why == control::RefusalReason::NotAWholeNumber
                                 ? "is not a whole number"
                                 : "is out of range";
        throw Refused{where + " value " + quoted(cell) + " " + reason + allowed};
    }
    return page;
}

CorrectionValues readRows(std::string_view text, const std::string &source) {
    // Tested before a row is parsed, so an oversized input costs no work; exactly
    // MaxCorrectionCsvBytes is still accepted.
    if (text.size() > MaxCorrectionCsvBytes)
        throw Refused{source + " is too long for a table of " +
                      std::to_string(control::CorrectionFieldCount) + " rows"};
    // An empty slot means no row has named that field yet, which is how both repeated and absent
    // frequencies are found.
    std::array<std::optional<std::string>, control::CorrectionFieldCount> rows;
    bool firstRow = true;
    entry::forEachCsvRow(text, [&](std::string_view line, int lineNumber) {
        const std::string where = source + " line " + std::to_string(lineNumber);

        const std::size_t comma = line.find_first_of(Separators);
        const std::string_view frequency = entry::unquotedCell(
            entry::trimmedCell(comma == std::string_view::npos ? line : line.substr(0, comma)));
        const std::string_view value =
            comma == std::string_view::npos
                ? std::string_view{}
                : entry::unquotedCell(entry::trimmedCell(line.substr(comma + 1)));
        // The unit is split off first so that "10 MHz" in the first row counts as data, while
        // "frequency_MHz" leaves "frequency_" and counts as a header. This comes before the column
        // check, so a header may have any number of columns.
        const bool header = firstRow && !isFileNumber(splitUnit(frequency).number);
        // Cleared before the header returns; otherwise each later row of words would be skipped as
        // a header too instead of refused.
        firstRow = false;
        if (header)
            return;
        // A second separator of any kind makes a third column, so "10;5,5" is refused here rather
        // than read with a decimal comma.
        if (comma == std::string_view::npos ||
            line.substr(comma + 1).find_first_of(Separators) != std::string_view::npos)
            throw Refused{where + ": expected two columns, MHz and uW"};
        const std::optional<std::size_t> field = fieldOfFrequency(frequency);
        if (!field)
            throw Refused{where + ": frequency " + quoted(frequency) +
                          " is not one of 10, 20, ... 120 MHz"};
        if (rows[*field])
            throw Refused{where + ": a second value for " + std::to_string(fieldMegahertz(*field)) +
                          " MHz"};
        rows[*field] = pageValue(value, *field, where);
    });

    CorrectionValues values;
    // Reached once all rows have passed; the lowest frequency without a value is the one reported.
    for (std::size_t field = 0; field < rows.size(); ++field) {
        if (!rows[field])
            throw Refused{source + ": no value for " + std::to_string(fieldMegahertz(field)) +
                          " MHz"};
        values[field] = std::move(*rows[field]);
    }
    return values;
}

} // namespace

// Refused becomes the error text; other exceptions, such as a failed allocation, pass through to
// the caller.
CorrectionCsvResult readCorrectionCsv(std::string_view bytes, const std::string &source) {
    try {
        return {readRows(bytes, source), {}};
    } catch (const Refused &refused) {
        return {std::nullopt, refused.message};
    }
}

// Values are written as held, without a check or a unit. With a decimal comma in the locale, the
// swap also keeps that comma from being taken for a column separator.
std::string writeCorrectionCsv(const control::CorrectionInputs &inputs) {
    std::string csv(Header);
    csv += '\n';
    for (std::size_t field = 0; field < inputs.values.size(); ++field)
        csv += std::to_string(fieldMegahertz(field)) + "," + swapSeparator(inputs.values[field]) +
               "\n";
    return csv;
}

} // namespace dds::setup
