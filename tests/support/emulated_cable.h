// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"

#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace dds::test {

// What the generator last put on its output, as the last output report says.
struct OutputState {
    double hertz = 0;
    double dbm = 0; // -infinity for 0 µW
};

// Asked at every reading: the generator's output now, or nothing before the first output
// report.
using OutputSource = std::function<std::optional<OutputState>()>;

// The output state a report carries, when it is an output report (command 0x20).
std::optional<OutputState> outputOf(const unsigned char *report, std::size_t length);

// Follows a program's --wire-log file as it grows: the last output report written ("> ..."
// lines), read from where the last look stopped. Thread-safe.
class WireLogFollower {
public:
    explicit WireLogFollower(std::string path);
    ~WireLogFollower();
    WireLogFollower(const WireLogFollower &) = delete;
    WireLogFollower &operator=(const WireLogFollower &) = delete;

    std::optional<OutputState> last();

private:
    std::mutex mutex_;
    std::string path_;
    std::FILE *file_ = nullptr;
    std::string partial_;
    std::optional<OutputState> last_;
};

// A source for an emulator from a wire log file (shared, so copies of the source follow one
// file).
OutputSource wireLogSource(const std::string &path);

// What sits between the generator and the detector: a cable with a fixed loss ("through"),
// or a band-pass filter of the Butterworth shape, 3 dB down at centre ± bandwidth/2
// (geometrically), with its insertion loss at the centre.
struct DeviceUnderTest {
    enum class Kind { Through, BandPass };
    Kind kind = Kind::Through;
    double lossDb = 0;
    double centreHz = 0;
    double bandwidthHz = 0;
    int order = 2;

    // Gain in dB (negative: loss) at a frequency.
    double responseDb(double hertz) const;
};

// "through:LOSS_DB" or "bandpass:CENTRE_HZ:BANDWIDTH_HZ:LOSS_DB[:ORDER]".
Result<DeviceUnderTest> parseDeviceUnderTest(std::string_view text);

// The level a detector sees: the generator's output through the device under test, a
// floor below which nothing is seen, and Gaussian noise of sigmaDb (seeded, so a run is
// repeatable). Thread-safe.
class EmulatedCable {
public:
    struct Options {
        OutputSource source;
        DeviceUnderTest device;
        double noiseDb = 0.05;
        unsigned seed = 1;
        double floorDbm = -90;
    };
    explicit EmulatedCable(Options options);

    // The output now (nothing before the first output report).
    std::optional<OutputState> output() const;
    // The level in dBm at the detector for this output, with noise; offsetDb is added
    // before the floor (a spectrum analyser's filter shape).
    double levelDbm(const std::optional<OutputState> &output, double offsetDb = 0);
    // The level without noise.
    double modelDbm(const std::optional<OutputState> &output, double offsetDb = 0) const;

private:
    Options options_;
    std::mutex mutex_;
    std::mt19937 random_;
    std::normal_distribution<double> noise_;
};

} // namespace dds::test
