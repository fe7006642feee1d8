#include "control/output_power.h"

#include "entry/frequency_units.h"
#include "entry/number_text.h"
#include "entry/power_units.h"

namespace dds::control {

std::int32_t powerMicrowatts(std::string_view dbmText) {
    const double dbm = static_cast<double>(entry::StrToFloat(dbmText));
    // Truncating to 64 bits first lets the narrowing keep the low 32 bits; casting an oversized
    // double straight to int32 would be undefined.
    return static_cast<std::int32_t>(entry::truncateToInt64(entry::DbmToMicrowatts(dbm)));
}

} // namespace dds::control
