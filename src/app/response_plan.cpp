// SPDX-License-Identifier: MIT
#include "app/response_plan.h"

#include "control/page_fields.h"
#include "control/refusal.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"
#include "measure/detector_url.h"

#include <cmath>
#include <optional>

using namespace dds;

namespace {

using control::FieldSpec;

// Turns the typed text of a frequency response run into a checked plan and settings, or into one
// line saying what is wrong. responseSetup() first has responsePlan() read start, stop, points and
// power and hand them to the sweep planner, then reads settle, average and the detector URL. Each
// number goes through checked(), which tests the text against a FieldSpec before converting it.
// The first refusal ends the work, so a caller gets either a complete result or a single message.
const FieldSpec PointsSpec{
    "points", {2, static_cast<double>(control::MaxSweepPoints), 2}, "points", true};
const FieldSpec SettleSpec{
    "settle", {0, static_cast<double>(response::MaxSettle.count()), 50}, "ms", true};
const FieldSpec AverageSpec{
    "average", {1, static_cast<double>(response::MaxAverage), 1}, "readings", true};

// Start and stop are typed in MHz, as on the Sweep page.
constexpr entry::FrequencyUnit TypedUnit = entry::FrequencyUnit::MHz;

std::string refusalLine(const control::Refusal &refused) {
    std::string line =
        refused.field + " '" + refused.typed + "' " + std::string(control::reasonText(refused.why));
    line += " (allowed: " + refused.range;
    // For points the name and the unit are the same word, so the unit is left out there; settle
    // keeps its "ms".
    if (!refused.unit.empty() && refused.unit != refused.field)
        line += " " + refused.unit;
    return line + ")";
}

// A field taken whole: its number, or the line that refuses it.
Result<long double> checked(const std::string &typed, const FieldSpec &spec,
                            bool rangeByPlan = false) {
    std::optional<control::Refusal> refused = control::refusalOf(typed, spec);
    // Start and stop may leave their field's range here, because planSweep() judges them later and
    // words that refusal itself. Text refused for another reason is still refused.
    if (refused && rangeByPlan && refused->why == control::RefusalReason::OutOfRange)
        refused.reset();
    if (refused)
        return Refused{refusalLine(*refused)};
    const long double number = entry::StrToFloat(typed);
    // Hundreds of digits leave no number to plan with, not even a double's.
    if (!std::isfinite(static_cast<double>(number)))
        return Refused{spec.name + " '" + typed + "' is out of range (allowed: " +
                       control::rangeText(spec.range) + " " + std::string(spec.unit) + ")"};
    return number;
}

// Works on a copy, so the spec passed in keeps its own name while refusals use the name of this
// view's field.
FieldSpec named(FieldSpec spec, std::string name) {
    spec.name = std::move(name);
    return spec;
}

} // namespace

Result<ResponsePlan> responsePlan(const ResponseInputs &inputs) {
    // The planner takes hertz: with an exponent of 6 for MHz, a typed 12.5 is multiplied by
    // 1000000 and becomes 12500000.
    const long double hertzPerUnit = std::pow(10.0L, entry::unitInfo(TypedUnit).exponent);
    const Result<long double> start = checked(
        inputs.start, named(control::page_fields::manualFrequency(TypedUnit), "start"), true);
    if (!start)
        return Refused{start.error()};
    const Result<long double> stop =
        checked(inputs.stop, named(control::page_fields::manualFrequency(TypedUnit), "stop"), true);
    if (!stop)
        return Refused{stop.error()};
    const Result<long double> points = checked(inputs.points, PointsSpec);
    if (!points)
        return Refused{points.error()};
    const Result<long double> power =
        checked(inputs.power, named(control::page_fields::sweepPower(), "power"));
    if (!power)
        return Refused{power.error()};

    control::SweepDefinition definition;
    definition.what = control::PointsSweep{
        *start * hertzPerUnit, *stop * hertzPerUnit, static_cast<int>(*points),
        inputs.log ? control::SweepSpacing::Logarithmic : control::SweepSpacing::Linear,
        static_cast<double>(*power)};
    // A response has no dwell of its own (the settle time is its wait); one run, no end.
    definition.dwellMs = control::MinDwellMs;
    definition.runs = 1;
    control::SweepPlanResult planned = control::planSweep(definition);
    // An empty cycle counts as a refusal too, so a plan that is returned has at least one point.
    if (planned.refused || !planned.plan || planned.plan->cycle.empty())
        return Refused{planned.refused ? planned.refused->message
                                       : std::string("the sweep has no points")};

    return ResponsePlan{std::move(planned.plan->cycle), planned.plan->kind, inputs.log};
}

Result<ResponseSetup> responseSetup(const ResponseInputs &inputs) {
    Result<ResponsePlan> planned = responsePlan(inputs);
    if (!planned)
        return Refused{planned.error()};
    const Result<long double> settle = checked(inputs.settle, SettleSpec);
    if (!settle)
        return Refused{settle.error()};
    const Result<long double> average = checked(inputs.average, AverageSpec);
    if (!average)
        return Refused{average.error()};
    // Tested before parsing, so that an empty field is answered with the accepted forms.
    if (inputs.meter.empty())
        return Refused{std::string("detector: give its URL, scpi://HOST[:PORT], "
                                   "usbtmc:/dev/usbtmcN or tinysa:/dev/ttyACMN")};
    // Parsed only to refuse a bad URL early; the setup carries the text on, not the parsed result.
    if (const Result<measure::DetectorUrl> url = measure::parseDetectorUrl(inputs.meter); !url)
        return Refused{url.error()};

    // The settings start from the defaults of RunSettings; only settle and average are replaced
    // below.
    ResponseSetup setup{std::move(*planned), {}, inputs.meter};
    setup.settings.settle = std::chrono::milliseconds(static_cast<long long>(*settle));
    setup.settings.average = static_cast<int>(*average);
    return setup;
}
