#pragma once

#include <cstdint>
#include <optional>

namespace dds::control {

// The point after `current`: current + step, formed in extended precision and stored as a
// double, while that sum stays below `stop`; nothing when the sweep wraps to its start
// (stop is an exclusive bound).
std::optional<double> nextSweepFrequency(double current, long double step, long double stop);

// A sweep point (MHz, as held) on the wire: times 10^9 in extended precision, truncated.
std::int64_t sweepPointFrequency(double megahertz);

} // namespace dds::control
