// SPDX-License-Identifier: MIT
#include "cli/sweep_request.h"

#include "cli/exit_codes.h"
#include "cli/value_checks.h"
#include "entry/field_ranges.h"
#include "entry/number_text.h"

#include <cmath>

namespace dds::cli {

namespace {

// Turns the typed sweep arguments into a SweepRequest, or throws BadInput. parseSweep collects the
// five page fields as pending values, reads the optional duration or count with ownValue, and then
// runs control::sweepStart on the fields. The fields' results are checked only after that run, one
// by one, and the accepted interval comes from its result.
const ValueSpec IntervalSpec{"--interval", entry::ranges::sweepTime, "ms", true};
const ValueSpec PowerSpec{"--power", entry::ranges::power, "dBm"};
const ValueSpec StartSpec{"start", entry::ranges::sweepStart, "MHz"};
const ValueSpec StepSpec{"step", entry::ranges::sweepStep, "MHz"};
const ValueSpec StopSpec{"stop", entry::ranges::sweepStop, "MHz"};
// A duration that a timer can count in milliseconds.
const ValueSpec DurationSpec{"--for", {0.001, 2'000'000, 1}, "s"};
const ValueSpec CountSpec{"--count", {1, 2'000'000'000, 1}, "points", true};

const std::string &required(const std::optional<std::string> &value, const ValueSpec &spec) {
    if (!value)
        throw BadInput(spec.name + " is required (allowed: " + rangeText(spec) + ")");
    return *value;
}

// A value of dds-ctl's own (not a page field) by the same character check and range rule.
long double ownValue(const std::string &typed, const ValueSpec &spec,
                     std::initializer_list<std::string_view> units) {
    // ValidateNumber returns the text it settles on. If that differs from the typed number, the
    // last flag of the result is set, and requireAccepted judges it before anything is converted.
    const std::string number = numberOf(typed, spec, units);
    const std::string accepted =
        entry::ValidateNumber(number, spec.range.min, spec.range.max, spec.range.fallback);
    control::FieldResult field{accepted, true, accepted != number};
    requireAccepted(field, typed, spec);
    return entry::StrToFloat(number);
}

} // namespace

SweepRequest parseSweep(const SweepArguments &arguments) {
    SweepRequest request;
    control::SweepInputs &inputs = request.inputs;
    const std::string &interval = required(arguments.interval, IntervalSpec);
    const std::string &power = required(arguments.power, PowerSpec);
    const PendingValue time = pendingValue(interval, IntervalSpec, {"ms"});
    const PendingValue level = pendingValue(power, PowerSpec, {"dBm"});
    const PendingValue start = pendingValue(arguments.start, StartSpec, {"MHz"});
    const PendingValue step = pendingValue(arguments.step, StepSpec, {"MHz"});
    const PendingValue stop = pendingValue(arguments.stop, StopSpec, {"MHz"});
    inputs = {time.number, level.number, start.number, step.number, stop.number};

    // Checked before either value is read, so giving both is reported even when one of them is
    // malformed.
    if (arguments.duration && arguments.count)
        throw BadInput("--for and --count cannot be given together");
    if (arguments.duration) {
        const long double seconds = ownValue(*arguments.duration, DurationSpec, {"s"});
        // Rounds to the nearest millisecond: 1.5 s becomes 1500. The largest duration, 2,000,000
        // s, is 2,000,000,000 ms and still fits a signed 32-bit integer.
        request.duration = std::chrono::milliseconds(std::llround(seconds * 1000));
    }
    if (arguments.count)
        request.count = std::llround(ownValue(*arguments.count, CountSpec, {}));

    // In the page's order: time, power, start, step, stop.
    const control::SweepStartResult started = control::sweepStart(inputs);
    // The fields come before the general error below, so a refused field is reported by itself and
    // not as a sweep that cannot start.
    requireAccepted(started.fields.time, time);
    requireAccepted(started.fields.power, level);
    requireAccepted(started.fields.start, start);
    requireAccepted(started.fields.step, step);
    requireAccepted(started.fields.stop, stop);
    // No interval means no start, even when the page gives no error text; the fallback words cover
    // that case.
    if (started.error || !started.interval)
        throw BadInput(started.error.value_or("the sweep cannot start"));
    request.interval = *started.interval;
    return request;
}

} // namespace dds::cli
