#pragma once

#include <cstdint>

namespace dds::control {

// Apply bit of a configuration setting: every setting this program sends is applied.
inline constexpr std::uint8_t ApplySetting = 1;

} // namespace dds::control
