// SPDX-License-Identifier: MIT
#include "entry/field_ranges.h"
#include "entry/number_text.h"
#include "fuzz_check.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

using namespace dds::entry;
using dds::fuzz::check;

namespace {

// exercise() tries each text against every entry, so a range that is not listed here is not
// covered.
constexpr FieldRange FieldRanges[] = {
    ranges::manualFreqHz, ranges::manualFreqKHz, ranges::manualFreqMHz, ranges::power,
    ranges::sweepTime,    ranges::sweepStart,    ranges::sweepStep,     ranges::sweepStop,
    ranges::presetFreq,   ranges::correction,
};

// Accepts every value, infinities included, so a text comes back unchanged exactly when it
// has the shape of a number.
constexpr FieldRange Everything{-INFINITY, INFINITY, NAN};

// Writes value only on success; after a ConversionError the caller's value is unchanged.
bool converts(std::string_view text, long double &value) {
    try {
        value = StrToFloat(text);
        return true;
    } catch (const ConversionError &) {
        return false;
    }
}

// Predicts from StrToFloat what ValidateNumber must return and compares the two, so each reading
// checks the other. Depends on the locale in force, which the caller sets.
void exercise(std::string_view text) {
    long double value = 0;
    const bool isNumber = converts(text, value);

    const std::string any =
        ValidateNumber(text, Everything.min, Everything.max, Everything.fallback);
    // With infinite bounds the range plays no part, so a fallback here can only mean that the
    // shape was refused.
    check(any == (isNumber ? std::string(text) : formatFallback(Everything.fallback)),
          "shape check and conversion disagree");

    for (const FieldRange &range : FieldRanges) {
        const std::string result = ValidateNumber(text, range.min, range.max, range.fallback);
        const std::string fallback = formatFallback(range.fallback);
        // Both ends belong to the range: a value equal to min or max must come back as typed.
        // isNumber is needed because value is still 0 for a text that does not convert, and 0 may
        // lie inside a range.
        const bool inRange = isNumber && value >= range.min && value <= range.max;
        check(result == (inRange ? std::string(text) : fallback), "wrong validation result");
    }

    try {
        const std::int32_t whole = StrToInt(text);
        // Holds in one direction only. What StrToInt accepts must be a number of the same value,
        // but a text it refuses may still be a valid decimal, so the catch below ignores the
        // refusal.
        check(isNumber && value == whole, "integer and decimal readings differ");
    } catch (const ConversionError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    dds::fuzz::requireCommaLocale();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The input has no terminating zero and may contain zero bytes, so its length has to travel
    // with it.
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    dds::fuzz::useLocale(false);
    // Proves that the switch took effect; otherwise both passes could run under one separator and
    // the second would test nothing new.
    check(currentDecimalSeparator() == '.', "C locale separator");
    exercise(text);
    dds::fuzz::useLocale(true);
    check(currentDecimalSeparator() == ',', "comma locale separator");
    exercise(text);
    dds::fuzz::useLocale(false);
    return 0;
}
