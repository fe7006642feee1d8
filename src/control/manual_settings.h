#pragma once

#include "entry/frequency_units.h"

#include <cstdint>
#include <string_view>

namespace dds::control {

// The manual frequency on the wire. The value is held in a double, first as read and then
// multiplied by the unit factor, before truncation (4.1 MHz gives 4 099 999 999 mHz).
std::int64_t manualFrequency(std::string_view text, entry::FrequencyUnit unit);

// Item 0 of the control group: the manual entries and the sweep's Start are for it only.
inline constexpr int SoftwareControl = 0;
constexpr bool isSoftwareControl(int controlIndex) {
    return controlIndex == SoftwareControl;
}

} // namespace dds::control
