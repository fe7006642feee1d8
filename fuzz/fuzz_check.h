// SPDX-License-Identifier: MIT
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace dds::fuzz {

// A broken invariant is a finding: report it and abort so libFuzzer keeps the input.
inline void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

inline constexpr const char *CommaLocale = "de_DE.UTF-8";

// The texts must behave with both separators; without the comma locale half of the
// fuzzing would silently not happen.
inline void requireCommaLocale() {
    check(std::setlocale(LC_ALL, CommaLocale) != nullptr,
          "the de_DE.UTF-8 locale is missing; run scripts/setup");
    std::setlocale(LC_ALL, "C");
}

// Runs the input's checks under "C" and again under the comma locale, then back to "C".
inline void inBothLocales(const std::function<void()> &exercise) {
    std::setlocale(LC_ALL, "C");
    exercise();
    std::setlocale(LC_ALL, CommaLocale);
    exercise();
    std::setlocale(LC_ALL, "C");
}

} // namespace dds::fuzz
