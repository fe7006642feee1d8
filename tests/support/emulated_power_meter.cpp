// SPDX-License-Identifier: MIT
#include "support/emulated_power_meter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace dds::test {

namespace {

// Answers SCPI commands as a power meter would, with levels taken from the emulated cable.
// Received bytes are gathered into lines, and each line is recorded and then matched by its header
// in command(). Refused commands answer nothing but queue an error, which the detector collects
// with a SYST:ERR? query. The count of readings decides when the planned fault begins.
constexpr std::string_view NoError = "+0,\"No error\"";
constexpr std::string_view UndefinedHeader = "-113,\"Undefined header\"";
constexpr std::string_view DataOutOfRange = "-222,\"Data out of range\"";
constexpr std::string_view DataTypeError = "-104,\"Data type error\"";
constexpr std::string_view GarbageAnswer = "#\x01\x7f garbage \xff";

// The unsigned char matters: toupper is undefined for the negative values a plain char may hold.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool isOneOf(const std::string &header, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), header) != names.end();
}

} // namespace

EmulatedPowerMeter::EmulatedPowerMeter(Options options)
    : fault_(options.fault), identity_(std::move(options.identity)),
      cable_(std::move(options.cable)) {}

EmulatedPowerMeter::~EmulatedPowerMeter() {
    // The base destructor would stop the thread too late: the members that received() uses would
    // already be destroyed.
    stop();
}

std::string EmulatedPowerMeter::url() const {
    // The path is set only by startPty(), so an empty one means the TCP address applies.
    if (!ptyPath().empty())
        return "usbtmc:" + ptyPath();
    return "scpi://127.0.0.1:" + std::to_string(port());
}

std::vector<std::string> EmulatedPowerMeter::received() const {
    // Returns a copy made under the lock, as the endpoint's thread may be adding a line.
    std::lock_guard lock(mutex_);
    return received_;
}

void EmulatedPowerMeter::received(std::string_view bytes) {
    // Reads do not follow line ends: "FREQ 1e6\r\nREAD?\nME" runs two commands and keeps "ME"
    // until its newline arrives.
    pending_.append(bytes);
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            command(line);
    }
}

bool EmulatedPowerMeter::faultNow() const {
    // With afterReadings 2 the readings made at counts 0 and 1 are good and the third is the first
    // to fail.
    return fault_.fault != DetectorFault::None && readings_ >= fault_.afterReadings;
}

void EmulatedPowerMeter::answer(const std::string &text) {
    write(text + "\n");
}

void EmulatedPowerMeter::command(const std::string &line) {
    {
        std::lock_guard lock(mutex_);
        received_.push_back(line);
    }
    const auto space = line.find(' ');
    const std::string header = upper(line.substr(0, space));
    const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);

    if (header == "*IDN?")
        return answer(identity_);
    if (header == "*CLS" || header == "*RST") {
        errors_.clear();
        return;
    }
    if (isOneOf(header, {"SYST:ERR?", "SYSTEM:ERROR?", "SYST:ERR:NEXT?", "SYSTEM:ERROR:NEXT?"})) {
        if (errors_.empty())
            return answer(std::string(NoError));
        // Errors leave in the order they came, one for each query, until the "no error" entry
        // answers.
        const std::string entry = errors_.front();
        errors_.erase(errors_.begin());
        return answer(entry);
    }
    if (isOneOf(header, {"SENS:FREQ", "SENSE:FREQUENCY", "FREQ", "SENS:FREQ:CENT",
                         "SENSE:FREQUENCY:CENTER", "FREQ:CENT"})) {
        char *end = nullptr;
        const double hertz = std::strtod(argument.c_str(), &end);
        // The number must fill the argument, so "1e6 HZ" is a data type error.
        if (argument.empty() || *end != '\0') {
            errors_.emplace_back(DataTypeError);
            return;
        }
        // The frequency is refused once only: errorQueued_ lets later ones through, and tuned_
        // keeps its old value this time.
        if (fault_.fault == DetectorFault::ErrorQueue && faultNow() && !errorQueued_) {
            errorQueued_ = true;
            errors_.emplace_back(DataOutOfRange);
            return;
        }
        tuned_ = hertz;
        return;
    }
    if (isOneOf(header, {"CALC:MARK1:MAX", "CALC:MARK:MAX", "CALCULATE:MARKER1:MAXIMUM"}))
        return;
    if (isOneOf(header, {"MEAS:POW?", "MEASURE:POWER?", "MEAS?", "READ?", "FETC?", "CALC:MARK1:Y?",
                         "CALC:MARK:Y?"})) {
        if (faultNow()) {
            switch (fault_.fault) {
            case DetectorFault::Garbage:
                ++readings_;
                return answer(std::string(GarbageAnswer));
            case DetectorFault::Silent:
                // The count stays as it is, so each later reading is silent too.
                return;
            case DetectorFault::Close:
                return hangUp();
            // This fault shows when a frequency is set, not here, so the reading itself is still
            // good.
            case DetectorFault::ErrorQueue:
            case DetectorFault::None:
                break;
            }
        }
        char text[32];
        // The output is looked up afresh for each reading. A level of -3.25 dBm is sent as
        // "-3.250000E+00".
        std::snprintf(text, sizeof text, "%+.6E", cable_.levelDbm(cable_.output()));
        ++readings_;
        return answer(text);
    }
    // An unknown query gets no answer either; it is noticed only through the error queue.
    errors_.emplace_back(UndefinedHeader);
}

} // namespace dds::test
