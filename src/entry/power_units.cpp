// SPDX-License-Identifier: MIT
#include "entry/power_units.h"

#include <cmath>

namespace dds::entry {

namespace {

// 10^4933 already overflows a long double, so longer loops would change nothing; the cap
// keeps absurd exponents from spinning.
constexpr double MaxExactExponent = 5000;

// 10^exponent for an integral exponent by repeated multiplication (exact up to 10^27),
// the reciprocal for a negative one.
long double exactPowerOfTen(double exponent) {
    const double steps = std::fmin(std::fabs(exponent), MaxExactExponent);
    long double power = 1.0L;
    for (double i = 0; i < steps; ++i) {
        power *= 10.0L;
    }
    return exponent < 0 ? 1.0L / power : power;
}

} // namespace

long double DbmToMicrowatts(double dbm) {
    const double exponent = static_cast<double>(dbm * 0.1L);
    const bool integral = std::isfinite(exponent) && std::trunc(exponent) == exponent;
    const long double power = integral ? exactPowerOfTen(exponent) : powl(10.0L, exponent);
    return power * 1000.0L;
}

long double MicrowattsToDbm(double microwatts) {
    const double milliwatts = static_cast<double>(microwatts * 0.001L);
    return 10.0L * log10l(milliwatts);
}

} // namespace dds::entry
