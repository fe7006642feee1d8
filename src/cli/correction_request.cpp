// SPDX-License-Identifier: MIT
#include "cli/correction_request.h"

#include "cli/exit_codes.h"
#include "cli/value_checks.h"
#include "entry/field_ranges.h"
#include "entry/number_text.h"

#include <optional>

namespace dds::cli {

namespace {

// Turns twelve correction values, typed or read from a CSV text, into the reports the Power
// correction page would send. Both readers yield the same CorrectionTable of raw text plus a name
// for messages, and correctionReports() does the number checks for either. Whatever is wrong is
// raised as BadInput, so a caller gets a complete list of reports or none.
constexpr int MegahertzPerField = 10;
// A table file is a dozen short rows; anything far longer is not one.
constexpr std::size_t MaxCsvBytes = 64 * 1024;

int fieldMegahertz(std::size_t field) {
    return static_cast<int>(field + 1) * MegahertzPerField;
}

// Allowed range and unit are the same for every field; only the name differs, so that a refusal
// points at the right value.
ValueSpec correctionSpec(const std::string &name) {
    return {name, entry::ranges::correction, "uW", true};
}

// Returns a narrower view of the same characters, so the caller's text must outlive it. The
// carriage return is stripped at the end only, which makes files with CRLF line ends readable.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The field (0 for 10 MHz … 11 for 120 MHz) a row's frequency names, if any.
std::optional<std::size_t> fieldOfFrequency(std::string_view typed) {
    // The unit may be left out, but one that is given has to be MHz.
    const Quantity quantity = splitUnit(typed);
    if (!quantity.unit.empty() && !sameUnit(quantity.unit, "MHz"))
        return std::nullopt;
    if (!isNumberText(quantity.number))
        return std::nullopt;
    const long double megahertz = entry::StrToFloat(quantity.number);
    for (std::size_t field = 0; field < control::CorrectionFieldCount; ++field) {
        // The match is exact, with no rounding to the nearest field: 50 gives field 4, 55 gives
        // none.
        if (megahertz == fieldMegahertz(field))
            return field;
    }
    return std::nullopt;
}

} // namespace

CorrectionTable correctionFromArguments(const std::vector<std::string> &values) {
    if (values.size() != control::CorrectionFieldCount)
        throw BadInput("expected " + std::to_string(control::CorrectionFieldCount) +
                       " values (10, 20, ... 120 MHz) or --csv FILE, got " +
                       std::to_string(values.size()));
    CorrectionTable table;
    for (std::size_t field = 0; field < table.size(); ++field)
        table[field] = {values[field],
                        "value for " + std::to_string(fieldMegahertz(field)) + " MHz"};
    return table;
}

// Rows may come in any order, since each is filed under its frequency. Slots start empty, which is
// how a repeated or a missing frequency is noticed.
CorrectionTable correctionFromCsv(std::string_view text, const std::string &source) {
    if (text.size() > MaxCsvBytes)
        throw BadInput(source + " is too long for a table of " +
                       std::to_string(control::CorrectionFieldCount) + " rows");
    std::array<std::optional<CorrectionValue>, control::CorrectionFieldCount> rows;
    bool firstRow = true;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // On a last line without a newline, end is npos: substr then takes the whole rest, and the
        // next statement empties the text so that the loop ends.
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Blank and comment lines are counted too, so the number in a message matches the one an
        // editor shows.
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        const std::string where = source + " line " + std::to_string(lineNumber);

        const std::size_t comma = line.find_first_of(",;\t");
        const std::string_view frequency =
            trimmed(comma == std::string_view::npos ? line : line.substr(0, comma));
        const std::string_view value =
            comma == std::string_view::npos ? std::string_view{} : trimmed(line.substr(comma + 1));
        // Only the first row that is neither blank nor a comment can be a header, and only if its
        // first cell is not a number: "MHz,uW" is skipped, "10,200" is data. A wordy row further
        // down is refused for its frequency.
        const bool header = firstRow && !isNumberText(splitUnit(frequency).number);
        firstRow = false;
        if (header)
            continue;
        // A second separator is refused instead of ignored. This also catches a decimal comma:
        // "10,5,200" would otherwise read as 10 MHz with the value "5,200".
        if (comma == std::string_view::npos ||
            value.find_first_of(",;\t") != std::string_view::npos)
            throw BadInput(where + ": expected two columns, MHz and uW");
        const std::optional<std::size_t> field = fieldOfFrequency(frequency);
        if (!field)
            throw BadInput(where + ": frequency '" + std::string(frequency) +
                           "' is not one of 10, 20, ... 120 MHz");
        if (rows[*field])
            throw BadInput(where + ": a second value for " +
                           std::to_string(fieldMegahertz(*field)) + " MHz");
        rows[*field] = CorrectionValue{std::string(value), where + " value"};
    }

    CorrectionTable table;
    for (std::size_t field = 0; field < rows.size(); ++field) {
        // Reports the lowest frequency without a row; gaps are not filled in.
        if (!rows[field])
            throw BadInput(source + ": no value for " + std::to_string(fieldMegahertz(field)) +
                           " MHz");
        table[field] = *rows[field];
    }
    return table;
}

// All twelve values are converted first, then the page computes its result once, and each value is
// compared with what the page made of it. The reports are returned only after every comparison has
// passed.
std::vector<protocol::OutputReport> correctionReports(const CorrectionTable &table,
                                                      bool correctionOn) {
    control::CorrectionInputs inputs;
    inputs.correctionOn = correctionOn;
    std::vector<PendingValue> values;
    for (std::size_t field = 0; field < table.size(); ++field) {
        values.push_back(
            pendingValue(table[field].typed, correctionSpec(table[field].name), {"uW"}));
        inputs.values[field] = values.back().number;
    }

    const control::CorrectionResult result = control::correctionSet(inputs);
    for (std::size_t field = 0; field < table.size(); ++field)
        requireAccepted(result.values[field], values[field]);
    // Covers an error the page reports for the table as a whole, once the single values have been
    // accepted.
    if (result.error)
        throw BadInput(*result.error);
    return result.reports;
}

} // namespace dds::cli
