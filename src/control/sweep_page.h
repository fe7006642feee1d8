// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace dds::control {

// The five fields of the Sweep page; defaults are the window's initial texts.
struct SweepInputs {
    std::string time = "1000"; // ms between two points, a whole number
    std::string power = "10";  // dBm of every point
    std::string start = "1";   // MHz
    std::string step = "1";    // MHz
    std::string stop = "150";  // MHz, never reached: the sweep wraps before it

    bool operator==(const SweepInputs &) const = default;
};

// The page's fields in its order, as Refusal::index names them.
inline constexpr std::size_t SweepTimeIndex = 0;
inline constexpr std::size_t SweepPowerIndex = 1;
inline constexpr std::size_t SweepStartIndex = 2;
inline constexpr std::size_t SweepStepIndex = 3;
inline constexpr std::size_t SweepStopIndex = 4;

struct SweepFields {
    FieldResult time;
    FieldResult power;
    FieldResult start;
    FieldResult step;
    FieldResult stop;
};

// One point of the sweep: the frequency as held between ticks, and its output report
// (sent as a sweep point: a newer one replaces one not yet written).
struct SweepPoint {
    double frequency = 0; // MHz
    protocol::OutputReport report{};
    std::int64_t millihertz = 0; // as the report carries them
    std::int32_t microwatts = 0;
};

struct SweepStartResult {
    SweepFields fields; // all five validated, in the order time, power, start, step, stop
    // The timer's interval in ms; nothing when the time is not a whole number.
    std::optional<int> interval;
    // The start point, sent at once; nothing with an error.
    std::optional<SweepPoint> point;
    std::optional<std::string> error; // "'1000.5' is not a valid integer value"
    // The first field, in the order above, that the window would not take as typed.
    std::optional<Refusal> refused;
};

// Start of the sweep. Returns the validated fields, then the interval read from the time
// as a whole number and the first point (the start frequency), or the error that ends
// Start after the validation with no interval and no point. A time that is not a whole
// number is refused as well as one out of range.
SweepStartResult sweepStart(const SweepInputs &inputs);

struct SweepTickResult {
    SweepFields fields; // time and power validated again; start, step, stop only read
    // The next point: current + step while that stays below stop, else the start again.
    std::optional<SweepPoint> point;
    std::optional<std::string> error; // a field that cannot be read as a number
};

// One tick of a running sweep from its current point. Returns the revalidated time and
// power and the next point: current + step formed in extended precision and held as a
// double while below stop (an exclusive bound), otherwise the start read again. A tick
// never changes the interval.
SweepTickResult sweepTick(double current, const SweepInputs &inputs);

} // namespace dds::control
