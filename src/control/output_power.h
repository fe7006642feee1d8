#pragma once

#include <cstdint>
#include <string_view>

namespace dds::control {

// A dBm field's text as microwatts on the wire: read as a decimal number, passed as a double
// to DbmToMicrowatts, truncated toward zero; the low 32 bits go to the sender.
std::int32_t powerMicrowatts(std::string_view dbmText);

} // namespace dds::control
