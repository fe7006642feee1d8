// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dds::response {

// One point of a response as measured: where the generator was (the plan point's wire
// values) and what the detector read there.
struct Measurement {
    std::int64_t millihertz = 0;
    std::int32_t microwatts = 0;
    double levelDbm = 0;
    double spreadDb = 0;
    // With a reference: its level at this point, and the level less it.
    std::optional<double> referenceDbm;
    std::optional<double> responseDb;

    bool operator==(const Measurement &) const = default;
};

// A point's readings as one level. The mean is of the linear power, shown in dBm: a power
// meter's noisy readings average to their power that way, while a mean of dB values lies
// below it (the log of a mean exceeds the mean of the logs), by more the noisier they are.
// The spread is max - min of the readings in dB: with a few readings a standard deviation
// says little, and the range is the bound a user can check by eye.
struct Level {
    double dbm = 0;
    double spreadDb = 0;
};

// Refused for no readings or one that is not a finite level.
std::optional<Level> levelOf(const std::vector<double> &readingsDbm);

// The output power a point's microwatts stand for, in dBm.
double dbmOf(std::int32_t microwatts);

// A frequency in Hz as the files write it: whole Hz without a fraction, else to the
// millihertz ("12500000", "1899999.999"); '.' whatever the locale.
std::string hertzText(std::int64_t millihertz);
// A level or a difference in dB to the thousandth.
std::string decibelText(double value);

} // namespace dds::response
