// SPDX-License-Identifier: MIT
#include "control/page_common.h"

#include "entry/frequency_units.h"
#include "entry/number_text.h"
#include "entry/power_units.h"

#include <string>

namespace dds::control::detail {

FieldResult validateField(std::string_view input, const entry::FieldRange &range) {
    std::string text = entry::ValidateNumber(input, range.min, range.max, range.fallback);
    // Compared before text is moved into the result, since its content is unspecified afterwards.
    const bool replaced = text != input;
    return {std::move(text), true, replaced};
}

FieldResult validateField(std::string_view input, const FieldSpec &spec, std::size_t index,
                          std::optional<Refusal> &first) {
    // Callers validate in page order, so keeping an earlier refusal makes it the page's first.
    if (!first)
        first = refusalOf(input, spec, index);
    // A whole-number refusal alone does not set replaced: an in-range "1000.5" keeps its text
    // here, and the later whole-number conversion is what throws.
    return validateField(input, spec.range);
}

FieldResult unvalidated(std::string_view input) {
    return {std::string(input), false, false};
}

std::int32_t powerMicrowatts(std::string_view dbmText) {
    const double dbm = static_cast<double>(entry::StrToFloat(dbmText));
    return static_cast<std::int32_t>(entry::truncateToInt64(entry::DbmToMicrowatts(dbm)));
}

} // namespace dds::control::detail
