// SPDX-License-Identifier: MIT
#include "support/emulated_cable.h"

#include "protocol/report.h"
#include "protocol/report_codec.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

namespace dds::test {

namespace {

// Computes the level an emulated detector should see from what the generator reports on its wire
// log. A log line becomes an OutputState, the device under test changes its level by a gain that
// depends on frequency, and EmulatedCable applies the floor and then the noise. The log is read
// only when a source is asked, so a reading reflects the reports written up to that moment.
// Parsing refuses malformed device texts with the usage line, while log lines that are not output
// reports are skipped.
constexpr double MillihertzPerHertz = 1000;
constexpr double MicrowattsPerMilliwatt = 1000;
constexpr double DecibelsPerDecade = 10;

// The whole text must be a number: "3.5dB" is refused because characters are left over. from_chars
// ignores the locale, so the decimal separator is a point everywhere.
Result<double> number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return Refused{"not a number: '" + std::string(text) + "'"};
    return value;
}

// Empty parts are kept ("a::b" gives three), and even an empty text gives one part, so callers may
// read parts[0] unchecked. The parts point into the caller's text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// "<ms> > 00 20 ..." as the report, or nothing for another line.
std::optional<OutputState> outputOfLine(std::string_view line) {
    const auto marker = line.find(" > ");
    if (marker == std::string_view::npos)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    for (std::string_view hex : split(line.substr(marker + 3), ' ')) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
        // One bad byte drops the whole line: "1FF" is too large, and a doubled or trailing space
        // gives an empty part.
        if (hex.empty() || error != std::errc{} || end != hex.data() + hex.size() || value > 0xFF)
            return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return outputOf(bytes.data(), bytes.size());
}

} // namespace

std::optional<OutputState> outputOf(const unsigned char *report, std::size_t length) {
    // The length is tested first, which keeps the read of the command code and the copy below
    // within bounds.
    if (length != protocol::ReportSize ||
        report[protocol::layout::CodeOffset] != protocol::CMD_OUTPUT)
        return std::nullopt;
    protocol::Report copy{};
    std::copy(report, report + length, copy.begin());
    const auto millihertz = protocol::readLittleEndian(
        copy, protocol::layout::OutputFrequencyOffset, protocol::layout::FrequencyBytes);
    const auto microwatts = protocol::readLittleEndian(copy, protocol::layout::OutputPowerOffset,
                                                       protocol::layout::PowerBytes);
    OutputState state;
    state.hertz = static_cast<double>(millihertz) / MillihertzPerHertz;
    // 1000 µW is 0 dBm and 1 µW is -30 dBm; 0 µW has no logarithm, so it is set to -infinity
    // directly.
    state.dbm = microwatts == 0 ? -INFINITY
                                : DecibelsPerDecade * std::log10(static_cast<double>(microwatts) /
                                                                 MicrowattsPerMilliwatt);
    return state;
}

WireLogFollower::WireLogFollower(std::string path) : path_(std::move(path)) {}

WireLogFollower::~WireLogFollower() {
    if (file_)
        std::fclose(file_);
}

std::optional<OutputState> WireLogFollower::last() {
    std::lock_guard lock(mutex_);
    // The file is opened at the first look that finds it, since the program may not have created
    // it yet; until then there is no output to report.
    if (!file_)
        file_ = std::fopen(path_.c_str(), "re");
    if (!file_)
        return last_;
    char chunk[4096];
    std::size_t n = 0;
    // A chunk can end in the middle of a line. Only lines closed by a newline are decoded, and the
    // rest stays in partial_ until a later read completes it.
    while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) {
        partial_.append(chunk, n);
        std::size_t start = 0;
        for (auto end = partial_.find('\n'); end != std::string::npos;
             end = partial_.find('\n', start)) {
            // Other lines leave last_ as it was, so the latest output report stands until the next
            // one.
            if (auto output = outputOfLine(std::string_view(partial_).substr(start, end - start)))
                last_ = output;
            start = end + 1;
        }
        partial_.erase(0, start);
    }
    // At the end of what is written so far; the writer may add more.
    std::clearerr(file_);
    return last_;
}

OutputSource wireLogSource(const std::string &path) {
    // std::function needs a target that can be copied, which the follower is not; the shared
    // pointer also keeps the file open as long as a copy of the source lives.
    auto follower = std::make_shared<WireLogFollower>(path);
    return [follower] { return follower->last(); };
}

double DeviceUnderTest::responseDb(double hertz) const {
    // A band-pass with a centre, bandwidth or frequency of zero or less passes nothing, which also
    // keeps the divisions below from dividing by zero.
    if (kind == Kind::Through || centreHz <= 0 || bandwidthHz <= 0 || hertz <= 0)
        return kind == Kind::Through ? -lossDb : -INFINITY;
    // x is 0 at the centre and ±1 at the band edges. For 10 MHz centre and 1 MHz bandwidth,
    // 10.5125 MHz gives (1.05125 - 0.95125) * 10 = 1, so the loss there is lossDb plus 10 *
    // log10(2), about 3 dB, whatever the order.
    const double x = (hertz / centreHz - centreHz / hertz) * centreHz / bandwidthHz;
    return -lossDb - DecibelsPerDecade * std::log10(1 + std::pow(x * x, order));
}

Result<DeviceUnderTest> parseDeviceUnderTest(std::string_view text) {
    const std::vector<std::string_view> parts = split(text, ':');
    const std::string usage = "'" + std::string(text) +
                              "': want through:LOSS_DB or "
                              "bandpass:CENTRE_HZ:BANDWIDTH_HZ:LOSS_DB[:ORDER]";
    DeviceUnderTest device;
    if (parts[0] == "through" && parts.size() == 2) {
        Result<double> loss = number(parts[1]);
        if (!loss)
            return Refused{usage};
        device.lossDb = *loss;
        return device;
    }
    if (parts[0] == "bandpass" && (parts.size() == 4 || parts.size() == 5)) {
        Result<double> centre = number(parts[1]);
        Result<double> bandwidth = number(parts[2]);
        Result<double> loss = number(parts[3]);
        Result<double> order = parts.size() == 5 ? number(parts[4]) : Result<double>(2.0);
        // The results are tested before they are dereferenced, so this order of conditions
        // matters.
        if (!centre || !bandwidth || !loss || !order || *centre <= 0 || *bandwidth <= 0 ||
            *order < 1)
            return Refused{usage};
        device.kind = DeviceUnderTest::Kind::BandPass;
        device.centreHz = *centre;
        device.bandwidthHz = *bandwidth;
        device.lossDb = *loss;
        // A fraction is cut off: an order of 2.7 becomes 2.
        device.order = static_cast<int>(*order);
        return device;
    }
    return Refused{usage};
}

// The seed is read from options_, not from the moved-from parameter; this relies on options_ being
// declared before random_.
EmulatedCable::EmulatedCable(Options options)
    : options_(std::move(options)), random_(options_.seed), noise_(0.0, 1.0) {}

std::optional<OutputState> EmulatedCable::output() const {
    return options_.source ? options_.source() : std::nullopt;
}

double EmulatedCable::modelDbm(const std::optional<OutputState> &output, double offsetDb) const {
    if (!output)
        return options_.floorDbm;
    const double level = output->dbm + options_.device.responseDb(output->hertz) + offsetDb;
    // An output of 0 µW arrives as -infinity and ends at the floor, as does a frequency the filter
    // blocks entirely.
    return std::isfinite(level) ? std::max(level, options_.floorDbm) : options_.floorDbm;
}

double EmulatedCable::levelDbm(const std::optional<OutputState> &output, double offsetDb) {
    const double model = modelDbm(output, offsetDb);
    // Drawing noise changes both the generator and the distribution, so concurrent readings take
    // turns. The noise is added after the floor, so a level may fall slightly below floorDbm.
    std::lock_guard lock(mutex_);
    return model + options_.noiseDb * noise_(random_);
}

} // namespace dds::test
