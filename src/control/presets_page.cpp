// SPDX-License-Identifier: MIT
#include "control/presets_page.h"

#include "control/page_common.h"
#include "control/page_fields.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"
#include "protocol/report_codec.h"

namespace dds::control {

using detail::unvalidated;
using detail::validateField;

PresetsResult presetsSet(const PresetsInputs &inputs) {
    PresetsResult result;
    result.page = Page::Presets;
    // Every field starts with its raw text, marked unvalidated, so that presets after a conversion
    // error still show what was typed.
    for (std::size_t i = 0; i < inputs.presets.size(); ++i)
        result.presets[i] = {unvalidated(inputs.presets[i].frequency),
                             unvalidated(inputs.presets[i].power)};
    try {
        // Each preset goes out right after its own two validations.
        for (int n = 1; n <= protocol::PresetCount; ++n) {
            const PresetTexts &input = inputs.presets[n - 1];
            PresetFields &fields = result.presets[n - 1];
            // A refusal does not stop the loop; it is only recorded, and the field carries on with
            // its fallback text.
            fields.frequency = validateField(input.frequency, page_fields::presetFrequency(n),
                                             presetFrequencyIndex(n), result.refused);
            fields.power = validateField(input.power, page_fields::presetPower(n),
                                         presetPowerIndex(n), result.refused);

            const auto code = static_cast<std::uint8_t>(protocol::CMD_PRESET + n);
            // Reads the validated text rather than the input, so a fallback is what reaches the
            // report.
            const auto frequency = entry::toMillihertz(entry::StrToFloat(fields.frequency.text),
                                                       entry::FrequencyUnit::MHz);
            const std::int32_t power = detail::powerMicrowatts(fields.power.text);
            // Reached only once both conversions have succeeded: an error in preset 3 leaves
            // exactly the reports of presets 1 and 2.
            result.reports.push_back(protocol::encodeCommand(code, frequency, power));
        }
    } catch (const entry::ConversionError &error) {
        // Reports already added stay in the result beside the error.
        result.error = error.what();
    }
    return result;
}

} // namespace dds::control
