// SPDX-License-Identifier: MIT
#include "control/sweep_page.h"

#include "control/page_common.h"
#include "control/page_fields.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"
#include "protocol/report_codec.h"

namespace dds::control {

using detail::unvalidated;
using detail::validateField;

namespace {

SweepFields unvalidatedFields(const SweepInputs &inputs) {
    return {unvalidated(inputs.time), unvalidated(inputs.power), unvalidated(inputs.start),
            unvalidated(inputs.step), unvalidated(inputs.stop)};
}

// The point's frequency times 10^9 in extended precision from the double as held, and the
// power field's value, both truncated.
SweepPoint pointAt(double megahertz, const std::string &powerText) {
    // The report and the returned numbers come from the same two converted values, so what is
    // displayed agrees with what is sent. 10 MHz becomes 10,000,000,000 millihertz.
    const auto frequency =
        entry::toMillihertz(static_cast<long double>(megahertz), entry::FrequencyUnit::MHz);
    const std::int32_t power = detail::powerMicrowatts(powerText);
    return {megahertz, protocol::encodeCommand(protocol::CMD_OUTPUT, frequency, power), frequency,
            power};
}

// Start and wrap both read the start text through here and narrow it to double. The same text
// therefore gives exactly the same value, which planStep relies on to notice the wrap.
double readMegahertz(const std::string &text) {
    return static_cast<double>(entry::StrToFloat(text));
}

} // namespace

SweepStartResult sweepStart(const SweepInputs &inputs) {
    SweepStartResult result;
    SweepFields &fields = result.fields;
    // Filled from the inputs first, so every field has a result even if a conversion below throws.
    fields = unvalidatedFields(inputs);
    try {
        std::optional<Refusal> &refused = result.refused;
        // One refusal variable passes through all five calls, so their order decides which field
        // is reported when several are wrong.
        fields.time = validateField(inputs.time, page_fields::sweepTime(), SweepTimeIndex, refused);
        fields.power =
            validateField(inputs.power, page_fields::sweepPower(), SweepPowerIndex, refused);
        fields.start =
            validateField(inputs.start, page_fields::sweepStart(), SweepStartIndex, refused);
        fields.step = validateField(inputs.step, page_fields::sweepStep(), SweepStepIndex, refused);
        fields.stop = validateField(inputs.stop, page_fields::sweepStop(), SweepStopIndex, refused);

        // Read before the point is made: a time such as 1000.5 throws here and leaves both
        // interval and point empty.
        result.interval = entry::StrToInt(fields.time.text);
        result.point = pointAt(readMegahertz(fields.start.text), fields.power.text);
    } catch (const entry::ConversionError &error) {
        result.error = error.what();
    }
    return result;
}

// Keeps no state between calls. The caller passes in the frequency of the point it last received,
// and the inputs may differ from one tick to the next.
SweepTickResult sweepTick(double current, const SweepInputs &inputs) {
    SweepTickResult result;
    SweepFields &fields = result.fields;
    fields = unvalidatedFields(inputs);
    try {
        // No refusal is collected during a tick; time and power are only validated again, and the
        // time is not turned into an interval.
        fields.time = validateField(inputs.time, entry::ranges::sweepTime);
        fields.power = validateField(inputs.power, entry::ranges::power);

        // Step and stop are read from the inputs as given, with no range fallback, so text that is
        // not a number ends the tick with an error.
        const long double step = entry::StrToFloat(inputs.step);
        // With a step of 1 and a stop of 150, 148 moves on to 149, while 149 would reach 150 and
        // goes back to the start.
        const long double next = static_cast<long double>(current) + step;
        const long double stop = entry::StrToFloat(inputs.stop);
        // The stop is an exclusive bound: a sum that reaches it wraps to the start.
        const double frequency =
            next < stop ? static_cast<double>(next) : readMegahertz(inputs.start);
        result.point = pointAt(frequency, fields.power.text);
    } catch (const entry::ConversionError &error) {
        // The point stays empty on an error, so callers have to test it before use.
        result.error = error.what();
    }
    return result;
}

} // namespace dds::control
