// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"
#include "control/refusal.h"
#include "entry/field_ranges.h"

#include <cstdint>
#include <string_view>

namespace dds::control::detail {

// Apply bit of a configuration setting: every setting this program sends is applied.
inline constexpr std::uint8_t ApplySetting = 1;

// ValidateNumber over one field. The fallback text is always a valid in-range number, so
// an answer that differs from the input is exactly a replaced input.
FieldResult validateField(std::string_view input, const entry::FieldRange &range);

// The same for field `index` of a page's Set, keeping the page's first refusal in `first`.
FieldResult validateField(std::string_view input, const FieldSpec &spec, std::size_t index,
                          std::optional<Refusal> &first);

// A field that validation did not reach: its text as given.
FieldResult unvalidated(std::string_view input);

// A dBm text as microwatts on the wire: read as a decimal number, passed as a double to
// DbmToMicrowatts, truncated toward zero; the low 32 bits go to the sender.
std::int32_t powerMicrowatts(std::string_view dbmText);

} // namespace dds::control::detail
