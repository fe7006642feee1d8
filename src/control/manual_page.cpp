// SPDX-License-Identifier: MIT
#include "control/manual_page.h"

#include "control/page_common.h"
#include "control/page_fields.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"
#include "protocol/report_codec.h"

namespace dds::control {

using detail::ApplySetting;
using detail::unvalidated;
using detail::validateField;

namespace {

// The page's Set. A frequency or power that is given is validated and converted as the
// window's field; one left out goes out as `reported` holds it (0 with no status, whose
// reports the caller then drops).
void setPage(ManualResult &result, const ManualChange &change, int clockSourceItem, int controlItem,
             const protocol::StatusReading *reported) {
    result.page = Page::Manual;
    if (change.frequency)
        result.frequency = unvalidated(*change.frequency);
    if (change.power)
        result.power = unvalidated(*change.power);
    try {
        std::int64_t frequency = 0;
        if (change.frequency) {
            const auto unit = entry::unitFromIndex(change.unitItem);
            result.frequency = validateField(*change.frequency, page_fields::manualFrequency(unit),
                                             ManualFrequencyIndex, result.refused);
            // One double holds the value as read and then its product with the unit factor.
            const double value = static_cast<double>(entry::StrToFloat(result.frequency.text));
            frequency = entry::toMillihertzThroughDouble(value, unit);
        } else if (reported) {
            frequency = static_cast<std::int64_t>(reported->frequencyMillihertz);
        }

        result.sweepStartEnabled = isSoftwareControl(controlItem);
        if (change.power)
            result.power = validateField(*change.power, page_fields::manualPower(),
                                         ManualPowerIndex, result.refused);

        result.reports.push_back(
            protocol::encodeControlMode(static_cast<std::uint8_t>(controlItem), ApplySetting));
        result.reports.push_back(
            protocol::encodeClockSource(static_cast<std::uint8_t>(clockSourceItem), ApplySetting));
        std::int32_t power = 0;
        if (change.power)
            power = detail::powerMicrowatts(result.power.text);
        else if (reported)
            power = reported->powerMicrowatts;
        result.reports.push_back(protocol::encodeCommand(protocol::CMD_OUTPUT, frequency, power));
    } catch (const entry::ConversionError &error) {
        result.error = error.what();
    }
}

} // namespace

ManualResult manualSet(const ManualInputs &inputs) {
    ManualResult result;
    setPage(result, {inputs.frequency, inputs.unitItem, inputs.power, {}, {}},
            inputs.clockSourceItem, inputs.controlItem, nullptr);
    return result;
}

ManualChangeResult manualSet(const ManualChange &change,
                             const protocol::StatusReading *lastStatus) {
    ManualChangeResult result;
    const int clockSourceItem = change.clockSourceItem.value_or(
        lastStatus && lastStatus->externalClock ? ExternalClock : InternalClock);
    const int controlItem = change.controlItem.value_or(
        lastStatus && lastStatus->frontPanelControl ? FrontPanelControl : SoftwareControl);
    setPage(result, change, clockSourceItem, controlItem, lastStatus);
    if (change.needsStatus() && !lastStatus) {
        // The fields given have been checked; the reports would carry guesses.
        result.missingStatus = true;
        result.reports.clear();
        result.sweepStartEnabled.reset();
    }
    return result;
}

} // namespace dds::control
