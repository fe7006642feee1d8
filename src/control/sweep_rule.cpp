/*
 * Forms a sweep's next frequency, empty once the sum reaches the stop (149 + 1 against 150), and
 * converts a held frequency for the wire.
 */
#include "control/sweep_rule.h"

#include "entry/frequency_units.h"

namespace dds::control {

std::optional<double> nextSweepFrequency(double current, long double step, long double stop) {
    const long double next = static_cast<long double>(current) + step;
    if (next < stop)
        return static_cast<double>(next);
    return std::nullopt;
}

std::int64_t sweepPointFrequency(double megahertz) {
    return entry::toMillihertz(static_cast<long double>(megahertz), entry::FrequencyUnit::MHz);
}

} // namespace dds::control
