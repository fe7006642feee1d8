// SPDX-License-Identifier: MIT
#include "control/manual_tune.h"

#include "control/page_common.h"
#include "entry/field_ranges.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"
#include "protocol/report_codec.h"

namespace dds::control {

// The unit item matters only for the frequency; for the power it is ignored.
entry::DigitRange tuneRange(TunedField field, int unitItem) {
    const entry::FieldRange &range =
        field == TunedField::Frequency ? entry::manualFrequencyRange(entry::unitFromIndex(unitItem))
                                       : entry::ranges::power;
    // The casts drop any fraction, so the limits keep their value only while the ranges have
    // whole-number ends.
    return {static_cast<std::int64_t>(range.min), static_cast<std::int64_t>(range.max)};
}

std::optional<entry::SteppedText> tuneStep(TunedField field, std::string_view text, int unitItem,
                                           std::size_t digit, std::int64_t steps,
                                           std::size_t cursor) {
    // The separator is fetched on each call, so a step follows the one in force at that moment. An
    // empty result from stepDigit is handed on as it is.
    return entry::stepDigit(text, digit, steps, tuneRange(field, unitItem),
                            entry::currentDecimalSeparator(), cursor);
}

// Reads only the frequency, its unit and the power; the clock source and control items in the
// inputs have no effect here.
ManualTuneResult manualTune(const ManualInputs &inputs) {
    ManualTuneResult result;
    const entry::FrequencyUnit unit = entry::unitFromIndex(inputs.unitItem);
    // Both fields are validated before either is converted, so the caller gets both results even
    // if a conversion throws. The conversions below read these validated texts, not the inputs.
    result.frequency = detail::validateField(inputs.frequency, entry::manualFrequencyRange(unit));
    result.power = detail::validateField(inputs.power, entry::ranges::power);
    try {
        // One double holds the value as read and then its product with the unit factor.
        const double value = static_cast<double>(entry::StrToFloat(result.frequency.text));
        const std::int64_t frequency = entry::toMillihertzThroughDouble(value, unit);
        const std::int32_t power = detail::powerMicrowatts(result.power.text);
        // Filled only after both conversions succeeded, so the report never pairs a new frequency
        // with an unread power.
        result.report = protocol::encodeCommand(protocol::CMD_OUTPUT, frequency, power);
    } catch (const entry::ConversionError &) {
        // Only texts the validation accepted or wrote are read; they convert.
    }
    return result;
}

} // namespace dds::control
