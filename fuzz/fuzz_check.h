// SPDX-License-Identifier: MIT
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace dds::fuzz {

// A broken invariant is a finding: report it and abort so libFuzzer keeps the input.
inline void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

inline constexpr const char *CommaLocale = "de_DE.UTF-8";

// Both locales are made once and switched per thread with uselocale, which localeconv,
// nl_langinfo and printf follow: setlocale per input reloads locale data process-wide and
// cost most of each run.
inline locale_t pointLocale() {
    static const locale_t made = newlocale(LC_ALL_MASK, "C", locale_t{});
    return made;
}
inline locale_t commaLocale() {
    static const locale_t made = newlocale(LC_ALL_MASK, CommaLocale, locale_t{});
    return made;
}

// Runs what follows under the comma locale when `comma`, else under "C".
inline void useLocale(bool comma) {
    uselocale(comma ? commaLocale() : pointLocale());
}

// The texts must behave with both separators; without the comma locale half of the
// fuzzing would silently not happen.
inline void requireCommaLocale() {
    check(commaLocale() != locale_t{}, "the de_DE.UTF-8 locale is missing; run scripts/setup");
    check(pointLocale() != locale_t{}, "the C locale cannot be made");
    useLocale(false);
}

// Runs the input's checks under "C" and again under the comma locale, then back to "C".
template <typename Exercise> void inBothLocales(const Exercise &exercise) {
    useLocale(false);
    exercise();
    useLocale(true);
    exercise();
    useLocale(false);
}

} // namespace dds::fuzz
