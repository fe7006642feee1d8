// SPDX-License-Identifier: MIT
#include "control/refusal.h"

#include "entry/number_text.h"

#include <array>
#include <charconv>

namespace dds::control {

namespace {
// Enough for any limit a field has; a value needing more is shown with this many.
constexpr int MaxLimitDecimals = 12;
} // namespace

std::optional<Refusal> refusalOf(std::string_view text, const FieldSpec &spec, std::size_t index) {
    const entry::FieldRange &range = spec.range;
    // The fallback is itself a valid number in range, so a different answer is exactly a
    // replaced input.
    const bool replaced = entry::ValidateNumber(text, range.min, range.max, range.fallback) != text;
    RefusalReason why = RefusalReason::OutOfRange;
    if (replaced)
        why = entry::isNumberText(text) ? RefusalReason::OutOfRange : RefusalReason::NotANumber;
    else if (spec.whole && !entry::readWholeNumber(text))
        why = RefusalReason::NotAWholeNumber;
    else
        return std::nullopt;
    return Refusal{spec.name, index, std::string(text), rangeText(range), std::string(spec.unit),
                   why};
}

std::string rangeText(const entry::FieldRange &range) {
    return limitText(range.min) + " to " + limitText(range.max);
}

std::string limitText(double value) {
    std::array<char, 64> buffer{};
    for (int decimals = 0; decimals <= MaxLimitDecimals; ++decimals) {
        const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                             std::chars_format::fixed, decimals);
        if (ec != std::errc())
            break;
        double back = 0;
        std::from_chars(buffer.data(), end, back);
        if (back == value || decimals == MaxLimitDecimals)
            return std::string(buffer.data(), end);
    }
    return std::to_string(value);
}

std::string_view reasonText(RefusalReason why) {
    switch (why) {
    case RefusalReason::NotANumber:
        return "is not a number";
    case RefusalReason::NotAWholeNumber:
        return "is not a whole number";
    case RefusalReason::OutOfRange:
        break;
    }
    return "is out of range";
}

} // namespace dds::control
