// SPDX-License-Identifier: MIT
#include "entry/frequency_units.h"

#include "entry/ascii_text.h"

#include <cmath>
#include <limits>

namespace dds::entry {

static_assert(unitInfo(FrequencyUnit::Hz).unit == FrequencyUnit::Hz &&
                  unitInfo(FrequencyUnit::kHz).unit == FrequencyUnit::kHz &&
                  unitInfo(FrequencyUnit::MHz).unit == FrequencyUnit::MHz,
              "the unit table is in the order of FrequencyUnit");

const FrequencyUnitInfo *unitNamed(std::string_view name) {
    for (const FrequencyUnitInfo &info : FrequencyUnits) {
        if (sameIgnoringAsciiCase(name, info.name))
            return &info;
    }
    return nullptr;
}

// Whole powers of ten, so the factor is exact.
long double unitFactor(FrequencyUnit unit) {
    long double factor = 1000.0L;
    for (int i = 0; i < unitInfo(unit).exponent; ++i)
        factor *= 10;
    return factor;
}

FrequencyUnit unitFromIndex(int index) {
    for (const FrequencyUnitInfo &info : FrequencyUnits) {
        if (info.item == index)
            return info.unit;
    }
    return FrequencyUnit::Hz;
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
