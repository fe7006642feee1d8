// SPDX-License-Identifier: MIT
#include "support/emulated_tinysa.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace dds::test {

namespace {

// Emulates an instrument's serial shell over a scan model of the cable. Received bytes gather in
// `line_` with echo until a carriage return, then command() logs the line, dispatches on its first
// word and closes with the prompt, except where a fault withholds it. scan() turns the cable's
// present output into rows of text. The completed-scan count ties the two together, since it
// decides when a planned fault begins.
constexpr std::string_view Prompt = "ch> ";
constexpr std::string_view Newline = "\r\n";
// A Gaussian filter is 3 dB down at half its bandwidth: 3.01 dB / 0.5².
constexpr double GaussianDbPerSquaredWidth = 12.04;
// Keeps the filter width above zero: a scan with equal ends has a step of 0, which would otherwise
// become the divisor of the offset.
constexpr double MinimumResolutionHz = 1000;
constexpr int MaxPoints = 450;
constexpr unsigned MaskFrequency = 1;
constexpr unsigned MaskLevel = 2;

std::vector<std::string> words(const std::string &line) {
    std::istringstream stream(line);
    std::vector<std::string> result;
    for (std::string word; stream >> word;)
        result.push_back(word);
    return result;
}

} // namespace

EmulatedTinySa::EmulatedTinySa(Options options)
    : fault_(options.fault), version_(std::move(options.version)),
      cable_(std::move(options.cable)) {}

// stop() has to run here, because the base destructor only runs after the members that received()
// uses are gone.
EmulatedTinySa::~EmulatedTinySa() {
    stop();
}

std::string EmulatedTinySa::greeting() const {
    return "\r\ntinySA Shell\r\nch> ";
}

std::vector<std::string> EmulatedTinySa::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void EmulatedTinySa::received(std::string_view bytes) {
    for (const char c : bytes) {
        // Only the carriage return ends a command. A line feed after it falls under the
        // control-character skip below, so "\r\n" still gives one command, not a second empty one.
        if (c == '\r') {
            write(Newline);
            const std::string line = line_;
            line_.clear();
            command(line);
            continue;
        }
        // The firmware skips other control characters.
        if (static_cast<unsigned char>(c) < ' ')
            continue;
        line_.push_back(c);
        write(std::string_view(&c, 1));
    }
}

void EmulatedTinySa::command(const std::string &line) {
    {
        // The lock covers the log alone and is released before anything is written or a scan runs.
        std::lock_guard lock(mutex_);
        received_.push_back(line);
    }
    const std::vector<std::string> parts = words(line);
    if (parts.empty()) {
        write(Prompt);
        return;
    }
    const std::string &name = parts[0];
    if (name == "version") {
        write(version_ + "\r\nHW Version:emulated\r\n");
    } else if (name == "scan") {
        // Only completed scans and garbage answers raise `readings_`; refused scans do not. With
        // `afterReadings` at 2, two scans are answered normally and the third meets the fault, as
        // does every scan after it.
        if (fault_.fault != DetectorFault::None && readings_ >= fault_.afterReadings) {
            switch (fault_.fault) {
            case DetectorFault::Garbage:
                ++readings_;
                write("\x01\xfe\x02\r\n\x13\x37\r\n");
                break;
            case DetectorFault::Silent:
                // Returning here skips the prompt, so the client sees its echo and then nothing.
                return;
            case DetectorFault::Close:
                hangUp();
                return;
            case DetectorFault::ErrorQueue:
                write("frequency range is invalid\r\n");
                break;
            case DetectorFault::None:
                break;
            }
            write(Prompt);
            return;
        }
        scan(parts);
    } else if (name == "trace" || name == "pause" || name == "resume") {
        // Settings: no output.
    } else {
        write(name + "?\r\n");
    }
    write(Prompt);
}

void EmulatedTinySa::scan(const std::vector<std::string> &parts) {
    if (parts.size() < 3 || parts.size() > 5) {
        write("usage: scan {start(Hz)} {stop(Hz)} [points] [outmask]\r\n");
        return;
    }
    const double low = std::strtod(parts[1].c_str(), nullptr);
    const double high = std::strtod(parts[2].c_str(), nullptr);
    const int points = parts.size() > 3 ? std::atoi(parts[3].c_str()) : 11;
    const unsigned mask = parts.size() > 4 ? static_cast<unsigned>(std::atoi(parts[4].c_str())) : 0;
    // Equal ends pass this check and give every point the same frequency.
    if (low > high) {
        write("frequency range is invalid\r\n");
        return;
    }
    if (points <= 1 || points > MaxPoints) {
        write("sweep points exceeds range\r\n");
        return;
    }
    // The check above leaves at least two points, so the divisor is never 0, and the last point
    // falls on `high`.
    const double step = (high - low) / (points - 1);
    const double resolution = std::max(step, MinimumResolutionHz);
    // Read once per scan, so all points describe the same output even if the generator changes
    // meanwhile.
    const std::optional<OutputState> output = cable_.output();
    for (int i = 0; i < points; ++i) {
        const double hertz = low + step * i;
        // The distance from the generator in filter widths. Scanning 1 to 2 MHz in 11 points gives
        // a 100 kHz step; with the output at 1.5 MHz, point 5 has offset 0 and its neighbours
        // offset 1, so they read 12.04 dB lower.
        const double offset = output ? (hertz - output->hertz) / resolution : 0;
        const double level = cable_.levelDbm(output, -GaussianDbPerSquaredWidth * offset * offset);
        char text[64];
        std::string row;
        if (mask & MaskFrequency) {
            std::snprintf(text, sizeof text, "%.0f ", hertz);
            row += text;
        }
        if (mask & MaskLevel) {
            std::snprintf(text, sizeof text, "%e %f ", level, 0.0);
            row += text;
        }
        // Mask 0 prints no rows, yet the scan still counts as a reading.
        if (mask != 0)
            write(row + "\r\n");
    }
    ++readings_;
}

} // namespace dds::test
