// SPDX-License-Identifier: MIT
#include "response/reference_file.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace dds::response {

namespace {

// Writes a run as reference text, reads such text back, checks it against a plan and takes its
// levels off later measurements. The calls belong in that order: applyReference pairs points by
// position alone, so a reference must have passed checkReference first. Reading and checking both
// stop at the first problem and refuse with a message that names the source.
constexpr std::string_view Comment = "# dds-ctl response reference";
constexpr std::string_view Header = "frequency_Hz,power_dBm,level_dBm";
constexpr double MillihertzPerHertz = 1000;
constexpr double HertzPerMegahertz = 1e6;
constexpr std::size_t Columns = 3;

std::string_view trimmed(std::string_view text) {
    // Dropping '\r' lets files with Windows line ends read the same. Once a first character is
    // found the search for the last one cannot fail.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::optional<double> numberOf(std::string_view text) {
    text = trimmed(text);
    // from_chars takes a leading minus but not a plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole field, so "12abc" is refused. from_chars also reads "inf" and
    // "nan", which the finite test turns away.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        // For the last field comma is npos, and substr cuts the oversized length at the end of the
        // line. Empty fields are kept: "1,2," gives three parts. The parts are views into the line
        // and must not outlive its text.
        parts.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return parts;
        start = comma + 1;
    }
}

// In MHz for a person: "12.5 MHz" reads better than "12500000 Hz".
std::string megahertzText(std::int64_t millihertz) {
    char buffer[64];
    // Without a format or precision to_chars gives the shortest text that reads back as the same
    // double, so 12500000000 mHz becomes "12.5".
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer,
                      static_cast<double>(millihertz) / MillihertzPerHertz / HertzPerMegahertz);
    return error == std::errc{} ? std::string(buffer, end) + " MHz" : hertzText(millihertz) + " Hz";
}

std::string dbmText(double dbm) {
    return decibelText(dbm) + " dBm";
}

} // namespace

std::string referenceText(const std::vector<Measurement> &points) {
    std::string text = std::string(Comment) + "\n" + std::string(Header) + "\n";
    for (const Measurement &point : points)
        text += hertzText(point.millihertz) + "," + decibelText(dbmOf(point.microwatts)) + "," +
                decibelText(point.levelDbm) + "\n";
    return text;
}

dds::Result<Reference> readReference(std::string_view text, const std::string &source) {
    Reference reference;
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size();) {
        // A last line without a newline ends at the end of the text; start then lands beyond it
        // and the loop stops.
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the number in a refusal is the
        // one an editor shows.
        ++number;
        if (line.empty() || line.front() == '#' || line.starts_with("frequency_Hz"))
            continue;
        const auto refused = [&](const std::string &why) {
            return dds::Refused{source + " line " + std::to_string(number) + ": " + why};
        };
        const std::vector<std::string_view> parts = fields(line);
        if (parts.size() != Columns)
            return refused("expected " + std::string(Header) + ", got '" + std::string(line) + "'");
        const std::optional<double> hertz = numberOf(parts[0]);
        const std::optional<double> power = numberOf(parts[1]);
        const std::optional<double> level = numberOf(parts[2]);
        if (!hertz || *hertz <= 0)
            return refused("'" + std::string(trimmed(parts[0])) + "' is not a frequency in Hz");
        if (!power)
            return refused("'" + std::string(trimmed(parts[1])) + "' is not a power in dBm");
        if (!level)
            return refused("'" + std::string(trimmed(parts[2])) + "' is not a level in dBm");
        // Rounded, not cut off: 1899999.999 has no exact double, and a product just below
        // 1899999999 would lose a millihertz and fail the exact comparison in checkReference.
        reference.push_back({std::llround(*hertz * MillihertzPerHertz), *power, *level});
    }
    if (reference.empty())
        return dds::Refused{source + " has no points"};
    return reference;
}

dds::Outcome<> checkReference(const Reference &reference,
                              const std::vector<control::PlannedPoint> &plan,
                              const std::string &source) {
    const std::string head = "reference " + source;
    // Comes first because the loop below uses one index for both lists.
    if (reference.size() != plan.size())
        return dds::Refused{head + " has " + std::to_string(reference.size()) +
                            " points, the sweep " + std::to_string(plan.size()) +
                            ": take the reference with the same plan"};
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const std::string point = "point " + std::to_string(i + 1);
        // Frequencies are whole millihertz and come through the file unchanged, so they can be
        // compared exactly.
        if (reference[i].millihertz != plan[i].millihertz)
            return dds::Refused{head + " was taken at other frequencies: " + point + " at " +
                                megahertzText(reference[i].millihertz) + ", the sweep's at " +
                                megahertzText(plan[i].millihertz)};
        const double planned = dbmOf(plan[i].microwatts);
        // The file rounds powers, so equality would be too strict: a planned 3.0103 dBm is stored
        // as 3.010, and that 0.0003 dB must pass.
        if (std::abs(reference[i].powerDbm - planned) > PowerTolerance)
            return dds::Refused{head + " was taken at another power: " + point + " at " +
                                dbmText(reference[i].powerDbm) + ", the sweep's at " +
                                dbmText(planned)};
    }
    return dds::Done{};
}

Measurement withReference(Measurement point, const ReferencePoint &reference) {
    point.referenceDbm = reference.levelDbm;
    // A level of -12.5 dBm over a reference of -10 dBm gives a response of -2.5 dB. The level
    // itself is left alone, so applying a reference again replaces the earlier result and does not
    // add to it.
    point.responseDb = point.levelDbm - reference.levelDbm;
    return point;
}

void applyReference(std::vector<Measurement> &points, const Reference &reference) {
    // Stops at the shorter list: a run that ended early has fewer points than its reference, and
    // the rest of the reference goes unused.
    for (std::size_t i = 0; i < points.size() && i < reference.size(); ++i)
        points[i] = withReference(points[i], reference[i]);
}

} // namespace dds::response
