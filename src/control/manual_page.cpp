// SPDX-License-Identifier: MIT
#include "control/manual_page.h"

#include "control/page_common.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"
#include "protocol/report_codec.h"

namespace dds::control {

using detail::ApplySetting;
using detail::unvalidated;
using detail::validateField;

ManualResult manualSet(const ManualInputs &inputs) {
    ManualResult result;
    result.page = Page::Manual;
    result.frequency = unvalidated(inputs.frequency);
    result.power = unvalidated(inputs.power);
    try {
        const auto unit = entry::unitFromIndex(inputs.unitItem);
        result.frequency = validateField(inputs.frequency, entry::manualFrequencyRange(unit));
        // One double holds the value as read and then its product with the unit factor.
        const double value = static_cast<double>(entry::StrToFloat(result.frequency.text));
        const std::int64_t frequency = entry::toMillihertzThroughDouble(value, unit);

        result.sweepStartEnabled = isSoftwareControl(inputs.controlItem);
        result.power = validateField(inputs.power, entry::ranges::power);

        result.reports.push_back(protocol::encodeControlMode(
            static_cast<std::uint8_t>(inputs.controlItem), ApplySetting));
        result.reports.push_back(protocol::encodeClockSource(
            static_cast<std::uint8_t>(inputs.clockSourceItem), ApplySetting));
        const std::int32_t power = detail::powerMicrowatts(result.power.text);
        result.reports.push_back(protocol::encodeCommand(protocol::CMD_OUTPUT, frequency, power));
    } catch (const entry::ConversionError &error) {
        result.error = error.what();
    }
    return result;
}

} // namespace dds::control
