// SPDX-License-Identifier: MIT
#include "cli/sweep_list_csv.h"

#include "cli/exit_codes.h"
#include "control/refusal.h"
#include "entry/csv_cells.h"
#include "entry/field_ranges.h"
#include "entry/number_text.h"
#include "entry/quoted_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dds::cli {

namespace {

constexpr std::string_view Format = "frequency_Hz,power_dBm[,dwell_ms]";
constexpr long double MillihertzPerHertz = 1000.0L;
// A cell quoted in a message is cut here: a line of garbage gives a short refusal.
constexpr std::size_t ShownBytes = 32;

// A cell as a message quotes it: on one line, and short.
std::string shown(std::string_view cell) {
    return entry::quotedText(cell, ShownBytes);
}

// A file's number (entry::isFileNumber), read by from_chars in the "C" locale whatever the
// program's, straight into the type it is kept in.
template <typename Number> std::optional<Number> decimal(std::string_view text) {
    if (!entry::isFileNumber(text))
        return std::nullopt;
    // Without a digit ("." or "-.") it is zero, as a page reads it; from_chars wants one.
    if (text.find_first_of("0123456789") == std::string_view::npos)
        return text.front() == '-' ? -Number{0} : Number{0};
    Number value{};
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Beyond the type's range is still a number: huge, or next to zero.
    if (error == std::errc::result_out_of_range) {
        const bool negative = text.front() == '-';
        const std::string_view whole = text.substr(negative ? 1 : 0, text.find('.'));
        const bool huge = whole.find_first_not_of('0') != std::string_view::npos;
        const Number magnitude = huge ? std::numeric_limits<Number>::infinity() : Number{0};
        return negative ? -magnitude : magnitude;
    }
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The first row may name the columns: anything that does not start as a number would.
bool looksLikeHeader(std::string_view firstCell) {
    // An empty first cell counts as data, so its row is refused rather than skipped. '+' counts as
    // the start of a number for the same reason: "+5" is refused as a value, not passed over as a
    // header.
    if (firstCell.empty())
        return false;
    const char c = firstCell.front();
    return !((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.');
}

std::string notIn(const char *what, std::string_view cell, const entry::FieldRange &range,
                  const char *unit) {
    return std::string(what) + " " + shown(cell) + " not in " + control::rangeText(range) + " " +
           unit;
}

control::ListPoint pointOf(const std::vector<std::string_view> &cells, const std::string &where) {
    control::ListPoint point;
    const std::optional<long double> hertz = decimal<long double>(cells[0]);
    if (!hertz)
        throw BadInput(where + ": frequency " + shown(cells[0]) + " is not a number (Hz)");
    // Checked as the sweep will send it: to the nearest millihertz.
    const long double millihertz = std::roundl(*hertz * MillihertzPerHertz);
    const entry::FieldRange &f = entry::ranges::manualFreqHz;
    if (!(millihertz >= f.min * MillihertzPerHertz && millihertz <= f.max * MillihertzPerHertz))
        throw BadInput(where + ": " + notIn("frequency", cells[0], f, "Hz"));
    point.hertz = *hertz;

    const std::optional<double> dbm = decimal<double>(cells[1]);
    if (!dbm)
        throw BadInput(where + ": power " + shown(cells[1]) + " is not a number (dBm)");
    const entry::FieldRange &p = entry::ranges::power;
    if (!(*dbm >= p.min && *dbm <= p.max))
        throw BadInput(where + ": " + notIn("power", cells[1], p, "dBm"));
    point.dbm = *dbm;

    // An empty last cell is no dwell: spreadsheets write one for rows without.
    if (cells.size() == 3 && !cells[2].empty()) {
        const std::optional<std::int32_t> dwell = entry::readWholeNumber(cells[2]);
        const bool digits =
            entry::isFileNumber(cells[2]) && cells[2].find('.') == std::string_view::npos;
        if (!dwell && !digits)
            throw BadInput(where + ": dwell " + shown(cells[2]) + " is not a whole number (ms)");
        // Digits beyond 32 bits are a whole number too, far out of range.
        if (!dwell || *dwell < control::MinDwellMs || *dwell > control::MaxDwellMs)
            throw BadInput(where + ": " +
                           notIn("dwell", cells[2],
                                 {control::MinDwellMs, control::MaxDwellMs, control::MinDwellMs},
                                 "ms"));
        point.dwellMs = *dwell;
    }
    return point;
}

[[noreturn]] void refuseTooLarge(const std::string &source) {
    throw BadInput(source + " is larger than " + std::to_string(MaxSweepListBytes) +
                   " bytes, more than a list of " + std::to_string(control::MaxSweepPoints) +
                   " points needs");
}

} // namespace

SweepList sweepListFromCsv(std::string_view text, const std::string &source) {
    if (text.size() > MaxSweepListBytes)
        refuseTooLarge(source);
    SweepList list;
    std::vector<control::ListPoint> &points = list.sweep.points;
    bool firstRow = true;
    entry::forEachCsvRow(text, [&](std::string_view line, int lineNumber) {
        const std::string where = source + " line " + std::to_string(lineNumber);
        const std::vector<std::string_view> cells = entry::csvCells(line);
        const bool header = firstRow && looksLikeHeader(cells.front());
        firstRow = false;
        if (header)
            return;
        if (cells.size() < 2 || cells.size() > 3)
            throw BadInput(where + ": expected 2 or 3 columns (" + std::string(Format) + "), got " +
                           std::to_string(cells.size()));
        if (points.size() == control::MaxSweepPoints)
            throw BadInput(where + ": more than " + std::to_string(control::MaxSweepPoints) +
                           " points");
        points.push_back(pointOf(cells, where));
        if (!points.back().dwellMs && !list.firstLineWithoutDwell)
            list.firstLineWithoutDwell = lineNumber;
    });
    if (points.empty())
        throw BadInput(source + ": no points (rows of " + std::string(Format) + ")");
    return list;
}

namespace {

// Closes an owned descriptor on every way out of the scope, a throw included. It cannot be copied,
// since two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~Descriptor() {
        if (owned_ && fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
    bool owned_;
};

[[noreturn]] void cannotRead(const std::string &name, int error) {
    throw BadInput("cannot read " + name + ": " + std::strerror(error));
}

} // namespace

SweepList readSweepListFile(const std::string &name) {
    const bool standardInput = name == "-";
    const std::string source = standardInput ? "standard input" : name;
    // Standard input is only borrowed and stays open afterwards.
    const Descriptor file(standardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC),
                          !standardInput);
    if (file.get() < 0)
        cannotRead(name, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        cannotRead(name, errno);
    // Opening a directory for reading succeeds, so it is refused here with the error a read would
    // give.
    if (S_ISDIR(status.st_mode))
        cannotRead(name, EISDIR);
    if (S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) > MaxSweepListBytes)
        refuseTooLarge(source);

    // A pipe or a device tells no size: read one byte beyond the limit at most.
    std::string text(MaxSweepListBytes + 1, '\0');
    // The loop ends at the end of the input or with a full buffer. A full buffer is one byte over
    // the limit, which makes sweepListFromCsv refuse the text by its size.
    std::size_t length = 0;
    while (length < text.size()) {
        const ssize_t got = ::read(file.get(), text.data() + length, text.size() - length);
        // A signal came before any byte was read; the same read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            cannotRead(name, errno);
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    // Cuts off the unfilled zero bytes, which would otherwise be parsed as part of the last row.
    text.resize(length);
    return sweepListFromCsv(text, source);
}

} // namespace dds::cli
