// SPDX-License-Identifier: MIT
#include "entry/frequency_units.h"
#include "entry/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace dds::entry {
namespace {

struct FrequencyCase {
    std::string text;
    FrequencyUnit unit;
    std::int64_t millihertz;
};

// Presets and the sweep multiply the parsed long double directly.
TEST(ToMillihertz, MultipliesTheParsedValueInExtendedPrecision) {
    // The long double nearest 2.1 lies slightly below it, so the product falls just short of
    // 2'100'000'000 and truncation drops a whole millihertz. 12.5 and 2500.5 are exact in binary
    // and lose nothing.
    const std::vector<FrequencyCase> cases{
        {"12.5", FrequencyUnit::MHz, 12'500'000'000},
        {"2500.5", FrequencyUnit::kHz, 2'500'500'000},
        {"1500000", FrequencyUnit::Hz, 1'500'000'000},
        {"200", FrequencyUnit::MHz, 200'000'000'000},
        {"1", FrequencyUnit::MHz, 1'000'000'000},
        {"2.1", FrequencyUnit::MHz, 2'099'999'999},
        {"0.0000001", FrequencyUnit::MHz, 100},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(toMillihertz(StrToFloat(c.text), c.unit), c.millihertz) << c.text;
    }
    // A value held in a double first carries that double's error into the product.
    EXPECT_EQ(toMillihertz(static_cast<double>(StrToFloat("1.9")), FrequencyUnit::MHz),
              1'899'999'999);
}

// The manual settings hold the product in a double before truncating it.
TEST(ToMillihertz, ThroughADoubleAsTheManualSettingsDo) {
    // Rounding the product to double can remove or keep the shortfall. For 2.1 it lands on
    // 2'100'000'000 exactly, one more than the direct product gives. For 4.1 the product is nearer
    // to the double just below 4'100'000'000, so truncation still gives 4'099'999'999.
    const std::vector<FrequencyCase> cases{
        {"4.1", FrequencyUnit::MHz, 4'099'999'999},
        {"2.1", FrequencyUnit::MHz, 2'100'000'000},
        {"1.0000001", FrequencyUnit::MHz, 1'000'000'100},
        {"12.5", FrequencyUnit::MHz, 12'500'000'000},
        {"2500.5", FrequencyUnit::kHz, 2'500'500'000},
        {"100000000", FrequencyUnit::Hz, 100'000'000'000},
    };
    for (const auto &c : cases) {
        // The value is narrowed before the multiplication and the product is narrowed again
        // afterwards; both roundings are needed to reach the expected numbers.
        const double value = static_cast<double>(StrToFloat(c.text));
        EXPECT_EQ(toMillihertzThroughDouble(value, c.unit), c.millihertz) << c.text;
    }
}

TEST(FrequencyUnits, FactorsAndListIndices) {
    // Factors count millihertz in one unit, hence 1000 for Hz.
    EXPECT_EQ(unitFactor(FrequencyUnit::Hz), 1000.0L);
    EXPECT_EQ(unitFactor(FrequencyUnit::kHz), 1'000'000.0L);
    EXPECT_EQ(unitFactor(FrequencyUnit::MHz), 1'000'000'000.0L);
    // Indices on either side of the list, here -1 and 3, fall back to Hz.
    const std::vector<std::pair<int, FrequencyUnit>> indices{
        {0, FrequencyUnit::Hz},  {1, FrequencyUnit::kHz}, {2, FrequencyUnit::MHz},
        {-1, FrequencyUnit::Hz}, {3, FrequencyUnit::Hz},
    };
    for (const auto &[index, unit] : indices) {
        EXPECT_EQ(unitFromIndex(index), unit) << index;
    }
}

// Every front end finds a unit by its name in any case; nothing else is a unit.
TEST(FrequencyUnits, NamesInAnyCase) {
    const std::vector<std::pair<std::string, FrequencyUnit>> named{
        {"Hz", FrequencyUnit::Hz},   {"HZ", FrequencyUnit::Hz},   {"khz", FrequencyUnit::kHz},
        {"KHZ", FrequencyUnit::kHz}, {"MHz", FrequencyUnit::MHz}, {"mhz", FrequencyUnit::MHz},
    };
    for (const auto &[name, unit] : named) {
        const FrequencyUnitInfo *info = unitNamed(name);
        // The assertion ends the test on a null result, before info is dereferenced below.
        ASSERT_NE(info, nullptr) << name;
        EXPECT_EQ(info->unit, unit) << name;
    }
    for (const char *other : {"", "GHz", "k", "kHzz", "uHz", " Hz"})
        EXPECT_EQ(unitNamed(other), nullptr) << other;
    for (const FrequencyUnitInfo &info : FrequencyUnits) {
        // Comparing addresses shows that unitInfo hands out the table's own entry, not a copy or
        // another entry with equal contents.
        EXPECT_EQ(&unitInfo(info.unit), &info);
        EXPECT_EQ(unitFromIndex(info.item), info.unit);
    }
}

// Out-of-range values saturate and NaN gives 0: a plain cast would be undefined.
TEST(TruncateToInt64, TruncatesTowardZeroAndSaturates) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // The cases around the limits rely on a long double with a 64-bit significand, which tells
    // 2^63 - 1 from 2^63. The first equals max, the second is one too many and saturates to it. On
    // the negative side -2^63 is min itself, and only the value below it saturates.
    const std::vector<std::pair<long double, std::int64_t>> cases{
        {1.9999L, 1},
        {-1.9999L, -1},
        {0.5L, 0},
        {-0.5L, 0},
        {4099999999.9999995L, 4'099'999'999},
        {9223372036854775807.0L, max},
        {9223372036854775808.0L, max},
        {-9223372036854775808.0L, min},
        {-9223372036854775809.0L, min},
        {1e30L, max},
        {-1e30L, min},
        {INFINITY, max},
        {-INFINITY, min},
        {NAN, 0},
    };
    for (const auto &[value, expected] : cases) {
        EXPECT_EQ(truncateToInt64(value), expected) << static_cast<double>(value);
    }
}

} // namespace
} // namespace dds::entry
