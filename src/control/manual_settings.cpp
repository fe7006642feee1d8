/*
 * Parses a frequency text and scales it from its unit to whole millihertz, going through a double.
 */
#include "control/manual_settings.h"

#include "entry/number_text.h"

namespace dds::control {

std::int64_t manualFrequency(std::string_view text, entry::FrequencyUnit unit) {
    const double value = static_cast<double>(entry::StrToFloat(text));
    return entry::toMillihertzThroughDouble(value, unit);
}

} // namespace dds::control
