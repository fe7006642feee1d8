// SPDX-License-Identifier: MIT
#include "response/measurement.h"

#include "entry/power_units.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace dds::response {

namespace {

// Reduces a point's detector readings to one level with its spread, and writes frequencies and
// decibel values as text that is the same in every locale.
constexpr std::int64_t MillihertzPerHertz = 1000;
constexpr int DecibelDecimals = 3;
constexpr double DecibelsPerDecade = 10;

} // namespace

std::optional<Level> levelOf(const std::vector<double> &readingsDbm) {
    if (readingsDbm.empty())
        return std::nullopt;
    double milliwatts = 0;
    for (const double dbm : readingsDbm) {
        // One bad reading refuses the whole set: minus infinity would otherwise count as 0 mW and
        // pull the mean down unnoticed.
        if (!std::isfinite(dbm))
            return std::nullopt;
        // Readings of 0 and 10 dBm add up to 1 + 10 mW; their mean of 5.5 mW is 7.404 dBm, not 5,
        // and the spread is 10 dB.
        milliwatts += std::pow(10.0, dbm / DecibelsPerDecade);
    }
    milliwatts /= static_cast<double>(readingsDbm.size());
    const auto [low, high] = std::minmax_element(readingsDbm.begin(), readingsDbm.end());
    // One reading is its own mean, exactly, whatever the round trip through mW gives.
    const double dbm =
        readingsDbm.size() == 1 ? readingsDbm.front() : DecibelsPerDecade * std::log10(milliwatts);
    return Level{dbm, *high - *low};
}

double dbmOf(std::int32_t microwatts) {
    return static_cast<double>(entry::MicrowattsToDbm(static_cast<double>(microwatts)));
}

std::string hertzText(std::int64_t millihertz) {
    std::string text = std::to_string(millihertz / MillihertzPerHertz);
    if (const std::int64_t fraction = millihertz % MillihertzPerHertz; fraction != 0) {
        // Adding 1000 keeps the leading zeros: 1050 mHz leaves 50, which becomes "1050", then
        // "050", then "05", giving "1.05". This needs a frequency of zero or more.
        std::string digits = std::to_string(MillihertzPerHertz + fraction).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

std::string decibelText(double value) {
    char buffer[64];
    // Fixed notation can outgrow the buffer: 1e70 does not fit and is written as "nan".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                            std::chars_format::fixed, DecibelDecimals);
    std::string text = error == std::errc{} ? std::string(buffer, end) : std::string("nan");
    // -0.000 and 0.000 are the same level.
    if (text == "-0.000")
        text = "0.000";
    return text;
}

} // namespace dds::response
