// SPDX-License-Identifier: MIT
#include "control/sweep_plan.h"

#include "control/page_common.h"
#include "control/refusal.h"
#include "entry/field_ranges.h"
#include "entry/frequency_units.h"
#include "entry/power_units.h"
#include "protocol/report_codec.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace dds::control {

namespace {

constexpr long double MillihertzPerHertz = 1000.0L;

// A number as a refusal words it: plain decimal, no trailing zeros.
std::string numberText(long double value) {
    // Nine decimals of a megahertz reach down to one millihertz. Fixed notation with a precision
    // above 0 writes a decimal point, so stripping zeros cannot eat into the whole part:
    // 200.500000000 becomes 200.5, and 200.000000000 becomes "200." and then 200.
    std::ostringstream text;
    text << std::fixed << std::setprecision(9) << value;
    std::string s = text.str();
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A tiny negative value rounds to "-0.000000000", which is stripped to "-0"; it is shown
    // without the sign.
    return s == "-0" ? "0" : s;
}

// Points are numbered from 1, so 0 is free to mean that the sweep as a whole is refused, and the
// text then has no "point 3: " in front.
PlanRefusal refusal(std::size_t point, const std::string &what) {
    return {point, point == 0 ? what : "point " + std::to_string(point) + ": " + what};
}

// Well beyond any frequency, well within int64 millihertz.
constexpr long double MaxRoundableHertz = 1e15L;

// Callers must bound the value first. Below 1e15 Hz the product stays under 1e18, which fits in 64
// bits; beyond that range llroundl has no usable result.
std::int64_t roundedMillihertz(long double hertz) {
    return static_cast<std::int64_t>(std::llroundl(hertz * MillihertzPerHertz));
}

// As the Manual page converts a power: DbmToMicrowatts, truncated toward zero.
std::int32_t microwattsOf(double dbm) {
    return static_cast<std::int32_t>(entry::truncateToInt64(entry::DbmToMicrowatts(dbm)));
}

// Shared by the planners below: each appends points in upward or listed order, or sets refused and
// stops. Points gathered before a refusal may remain here, and planSweep drops them.
struct Building {
    std::vector<PlannedPoint> points;
    std::optional<PlanRefusal> refused;

    // Checks and adds a point; false once one is refused.
    bool add(long double hertz, double dbm, std::int32_t microwatts, int dwellMs) {
        const std::size_t number = points.size() + 1;
        const auto &f = entry::ranges::manualFreqMHz;
        // Far out of range a frequency has no millihertz to round to: it is named as given.
        const bool roundable = std::fabs(hertz) < MaxRoundableHertz;
        // The 0 is only a placeholder, since a frequency that cannot be rounded is refused just
        // below. NaN ends up there too, because its comparison with the limit is false.
        const std::int64_t millihertz = roundable ? roundedMillihertz(hertz) : 0;
        const long double megahertz =
            roundable ? static_cast<long double>(millihertz) / 1e9L : hertz / 1e6L;
        // The range is tested on the rounded millihertz, the value that is sent. A calculated
        // frequency that exceeds the limit by far less than a millihertz rounds back onto it and
        // is accepted.
        if (!roundable || megahertz < f.min || megahertz > f.max) {
            refused = refusal(number, "frequency " + numberText(megahertz) + " MHz not in " +
                                          rangeText(f) + " MHz");
            return false;
        }
        const auto &p = entry::ranges::power;
        // Written as a negated "inside" test so that NaN, which fails both comparisons, is
        // refused.
        if (!(dbm >= p.min && dbm <= p.max)) {
            refused = refusal(number,
                              "power " + numberText(dbm) + " dBm not in " + rangeText(p) + " dBm");
            return false;
        }
        if (dwellMs < MinDwellMs || dwellMs > MaxDwellMs) {
            refused = refusal(number, "dwell " + std::to_string(dwellMs) + " ms not in " +
                                          std::to_string(MinDwellMs) + " to " +
                                          std::to_string(MaxDwellMs) + " ms");
            return false;
        }
        // Tested before the point is added, so the list never grows past the limit here; reported
        // against the whole sweep, not this point.
        if (points.size() >= MaxSweepPoints) {
            refused = refusal(0, "more than " + std::to_string(MaxSweepPoints) + " points");
            return false;
        }
        // The report is encoded while planning, so sending a planned point needs no further
        // conversion.
        points.push_back({millihertz, microwatts, dwellMs,
                          protocol::encodeCommand(protocol::CMD_OUTPUT, millihertz, microwatts)});
        return true;
    }
};

// The page's points: the start, then each tick's, until the tick wraps to the start.
std::string planStep(const StepSweep &step, Building &built) {
    // Runs the page's own start and tick functions rather than a formula, so the plan has the same
    // points, rounding included, as the live page.
    const SweepStartResult start = sweepStart(step.fields);
    if (start.refused) {
        const Refusal &r = *start.refused;
        built.refused = refusal(0, r.field + " '" + r.typed + "' not in " + r.range + " " + r.unit);
        return {};
    }
    if (start.error || !start.point || !start.interval) {
        built.refused = refusal(0, start.error.value_or("the sweep cannot start"));
        return {};
    }
    // The dwell comes from the page's time field; the dwell of the definition is not passed to
    // this planner.
    const int dwell = *start.interval;
    // The typed power can be read directly because a field the page would have replaced has
    // already led to a refusal above.
    const std::int32_t microwatts = detail::powerMicrowatts(step.fields.power);
    SweepPoint point = *start.point;
    const double first = point.frequency;
    // The body runs before the test because the first point equals the value that ends the loop.
    // From 1 to 150 in steps of 1 it collects 1 to 149, then the tick returns 1 and it stops. The
    // exact comparison of doubles works because both are read from the same start text.
    do {
        // The length is not known in advance, so the limit is checked at each point; this also
        // bounds a sweep that would never return to its start.
        if (built.points.size() >= MaxSweepPoints) {
            built.refused = refusal(0, "more than " + std::to_string(MaxSweepPoints) +
                                           " points from start to stop");
            return {};
        }
        built.points.push_back({entry::toMillihertz(static_cast<long double>(point.frequency),
                                                    entry::FrequencyUnit::MHz),
                                microwatts, dwell, point.report});
        const SweepTickResult tick = sweepTick(point.frequency, step.fields);
        if (!tick.point)
            break;
        point = *tick.point;
    } while (point.frequency != first);
    return "step frequency sweep, " + std::to_string(built.points.size()) + " points";
}

std::string planPoints(const PointsSweep &sweep, int dwell, Building &built) {
    // One point would make the divisor below 0, since positions are measured in steps between
    // points.
    if (sweep.points < 2) {
        built.refused = refusal(0, "a sweep by points needs at least 2 points");
        return {};
    }
    // The cast to an unsigned type comes after the test for fewer than 2, so a negative count
    // cannot turn into a huge one.
    if (static_cast<std::size_t>(sweep.points) > MaxSweepPoints) {
        built.refused = refusal(0, "more than " + std::to_string(MaxSweepPoints) + " points");
        return {};
    }
    const bool log = sweep.spacing == SweepSpacing::Logarithmic;
    if (log && (sweep.startHz <= 0 || sweep.stopHz <= 0)) {
        built.refused = refusal(0, "a logarithmic sweep needs frequencies above 0");
        return {};
    }
    const std::int32_t microwatts = microwattsOf(sweep.dbm);
    // Held as a long double so that k / last is a fraction and not an integer division.
    const long double last = sweep.points - 1;
    for (int k = 0; k < sweep.points; ++k) {
        const long double at = k / last;
        // The last point takes the stop itself, so rounding in the power or the product cannot
        // miss it. For 3 points from 1 to 100 MHz the middle one is 10 MHz logarithmic and 50.5
        // MHz linear.
        const long double hertz = k == sweep.points - 1 ? sweep.stopHz
                                  : log ? sweep.startHz * std::pow(sweep.stopHz / sweep.startHz, at)
                                        : sweep.startHz + (sweep.stopHz - sweep.startHz) * at;
        if (!built.add(hertz, sweep.dbm, microwatts, dwell))
            return {};
    }
    return std::string(log ? "log" : "linear") + " frequency sweep, " +
           std::to_string(sweep.points) + " points";
}

std::string planLevel(const LevelSweep &sweep, int dwell, Building &built) {
    // The negated form also refuses NaN. The step carries no direction; that comes from the order
    // of start and stop.
    if (!(sweep.stepDbm > 0)) {
        built.refused = refusal(0, "the power step must be above 0 dB");
        return {};
    }
    const double span = std::fabs(sweep.stopDbm - sweep.startDbm);
    const double sign = sweep.stopDbm < sweep.startDbm ? -1 : 1;
    // A step that lands on the stop within rounding includes it.
    const double wholeSteps = std::floor(span / sweep.stepDbm + 1e-9);
    // Compared before the cast: a span of 1e300 dB (or NaN) has no long long.
    if (!(wholeSteps + 1 <= static_cast<double>(MaxSweepPoints))) {
        built.refused = refusal(0, "more than " + std::to_string(MaxSweepPoints) + " points");
        return {};
    }
    const auto steps = static_cast<long long>(wholeSteps);
    // From 0 to -10 dBm in steps of 3 there are 3 whole steps, giving 0, -3, -6 and -9; the stop
    // is left out because no step lands on it. Each level is calculated from the start, so
    // rounding does not build up from point to point.
    for (long long k = 0; k <= steps; ++k) {
        const double dbm = sweep.startDbm + sign * static_cast<double>(k) * sweep.stepDbm;
        if (!built.add(sweep.hertz, dbm, microwattsOf(dbm), dwell))
            return {};
    }
    return "level sweep, " + std::to_string(steps + 1) + " points";
}

std::string planList(const ListSweep &list, int dwell, Building &built) {
    if (list.points.empty()) {
        built.refused = refusal(0, "the list has no points");
        return {};
    }
    if (list.points.size() > MaxSweepPoints) {
        built.refused = refusal(0, "more than " + std::to_string(MaxSweepPoints) + " points");
        return {};
    }
    // Points keep the order of the list, and one without its own dwell takes the definition's. The
    // first refused point ends the planning.
    for (const ListPoint &point : list.points) {
        if (!built.add(point.hertz, point.dbm, microwattsOf(point.dbm),
                       point.dwellMs.value_or(dwell)))
            return {};
    }
    return "list sweep, " + std::to_string(list.points.size()) + " points";
}

} // namespace

// True only for the sweep the page itself can run: stepped, upward, sawtooth and repeated until
// stopped.
bool isPageSweep(const SweepDefinition &definition) {
    return std::holds_alternative<StepSweep>(definition.what) &&
           definition.shape == SweepShape::Sawtooth && definition.direction == SweepDirection::Up &&
           definition.runs == 0;
}

// Works in two stages: a planner builds one pass of points, then direction and shape rearrange
// that pass. The number of runs is only recorded, not multiplied out into points.
SweepPlanResult planSweep(const SweepDefinition &definition) {
    Building built;
    std::string kind = std::visit(
        [&](const auto &what) -> std::string {
            using What = std::decay_t<decltype(what)>;
            if constexpr (std::is_same_v<What, StepSweep>)
                return planStep(what, built);
            else if constexpr (std::is_same_v<What, PointsSweep>)
                return planPoints(what, definition.dwellMs, built);
            else if constexpr (std::is_same_v<What, LevelSweep>)
                return planLevel(what, definition.dwellMs, built);
            else
                return planList(what, definition.dwellMs, built);
        },
        definition.what);
    // Tested first, so a refused point is reported ahead of a negative number of runs, and no
    // partly built plan gets out.
    if (built.refused)
        return {std::nullopt, built.refused};
    if (definition.runs < 0)
        return {std::nullopt, refusal(0, "the number of runs cannot be negative")};

    SweepPlan plan;
    plan.runs = definition.runs;
    if (const auto *points = std::get_if<PointsSweep>(&definition.what))
        plan.spacing = points->spacing;
    std::vector<PlannedPoint> &cycle = plan.cycle;
    cycle = std::move(built.points);
    // The reversal must come before the triangle is formed: 1, 2, 3 downward becomes 3, 2, 1 and
    // then 3, 2, 1, 2.
    if (definition.direction == SweepDirection::Down)
        std::reverse(cycle.begin(), cycle.end());
    // Points 1, 2, 3, 4 become 1, 2, 3, 4, 3, 2: the index is lowered as it is tested, so copying
    // starts at the last but one and stops before the first. Two points gain none, and a single
    // point has no way back and stays as it is.
    if (definition.shape == SweepShape::Triangle && cycle.size() > 1) {
        // Back down without the ends: the turn is sent once, the start begins the next run.
        for (std::size_t i = cycle.size() - 1; i-- > 1;)
            cycle.push_back(cycle[i]);
        // Tells the sender and the counts that the last run needs one more point, as the cycle
        // itself stops short of the start.
        plan.endsOnFirst = true;
        kind += ", triangle";
    }
    // The suffixes come in a fixed order, as in "list sweep, 4 points, triangle, down, 2 runs".
    // The point count in the name is that of one pass, not of the longer triangle cycle.
    if (definition.direction == SweepDirection::Down)
        kind += ", down";
    if (definition.runs == 1)
        kind += ", once";
    else if (definition.runs > 1)
        kind += ", " + std::to_string(definition.runs) + " runs";
    plan.kind = std::move(kind);
    return {std::move(plan), std::nullopt};
}

// A sweep until stopped has no total and gives nothing. A triangle cycle of 6 points with 2 runs
// gives 6 * 2 + 1 = 13, the extra one being the final return to the start.
std::optional<std::size_t> plannedPointCount(const SweepPlan &plan) {
    if (plan.runs == 0)
        return std::nullopt;
    return plan.cycle.size() * static_cast<std::size_t>(plan.runs) + (plan.endsOnFirst ? 1 : 0);
}

} // namespace dds::control
