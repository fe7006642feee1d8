// SPDX-License-Identifier: MIT
#pragma once

namespace dds::entry {

// 1000 * 10^(dBm/10); the exponent is rounded to double first, integral exponents give
// exact powers of ten. Callers truncate toward zero.
long double DbmToMicrowatts(double dbm);

// 10 * log10(µW * 0.001), the product rounded to double first.
long double MicrowattsToDbm(double microwatts);

} // namespace dds::entry
