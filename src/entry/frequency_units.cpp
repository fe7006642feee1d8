// SPDX-License-Identifier: MIT
#include "entry/frequency_units.h"

#include <cmath>
#include <limits>

namespace dds::entry {

long double unitFactor(FrequencyUnit unit) {
    switch (unit) {
    case FrequencyUnit::kHz:
        return 1'000'000.0L;
    case FrequencyUnit::MHz:
        return 1'000'000'000.0L;
    case FrequencyUnit::Hz:
        break;
    }
    return 1000.0L;
}

FrequencyUnit unitFromIndex(int index) {
    switch (index) {
    case 1:
        return FrequencyUnit::kHz;
    case 2:
        return FrequencyUnit::MHz;
    default:
        return FrequencyUnit::Hz;
    }
}

// Validated fields never come near the limits; anything beyond them (or NaN) would be
// undefined behaviour in a plain cast, so it saturates at the nearest end and NaN gives 0.
std::int64_t truncateToInt64(long double value) {
    constexpr long double TwoTo63 = 9223372036854775808.0L;
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= TwoTo63) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < -TwoTo63) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

std::int64_t toMillihertz(long double value, FrequencyUnit unit) {
    return truncateToInt64(value * unitFactor(unit));
}

std::int64_t toMillihertzThroughDouble(double value, FrequencyUnit unit) {
    const double product = static_cast<double>(value * unitFactor(unit));
    return truncateToInt64(product);
}

} // namespace dds::entry
