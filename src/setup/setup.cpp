// SPDX-License-Identifier: MIT
#include "setup/setup.h"

#include "entry/number_text.h"

#include <cfloat>
#include <cmath>

namespace dds::setup {

namespace {

// Builds the setup a window starts with, and turns a sweep plan's texts into the numbers of a
// control::SweepDefinition. One Reading goes through the whole conversion and remembers whether
// any text failed, so the result is judged once at the end. Frequencies are converted from
// megahertz to hertz as long double, and powers are narrowed to double.
constexpr long double HertzPerMegahertz = 1e6L;

// The text is tested before it is converted, so a failed read is told apart from a real 0.
std::optional<long double> numberOf(const std::string &text) {
    if (!entry::isNumberText(text))
        return std::nullopt;
    return entry::StrToFloat(text);
}

// Beyond the double range a value is infinite, which every check refuses; a plain
// conversion of it would be undefined.
double toDouble(long double value) {
    if (std::fabs(value) > static_cast<long double>(DBL_MAX))
        return value < 0 ? -HUGE_VAL : HUGE_VAL;
    return static_cast<double>(value);
}

// Once ok is false it stays false. A failed text reads as 0 so that the conversion can run on, and
// whoever uses this must test ok before using the numbers.
struct Reading {
    bool ok = true;

    long double number(const std::string &text) {
        const std::optional<long double> value = numberOf(text);
        ok = ok && value.has_value();
        return value.value_or(0);
    }
    int whole(const std::string &text) {
        const std::optional<std::int32_t> value = entry::readWholeNumber(text);
        ok = ok && value.has_value();
        return value.value_or(0);
    }
};

} // namespace

// The initialisers follow the order of Setup's members. SweepSetup{} leaves its plan empty.
Setup templateSetup() {
    return {control::ManualInputs{}, SweepSetup{}, control::PresetsInputs{},
            control::CorrectionInputs{}, control::PllInputs{}};
}

std::optional<control::SweepDefinition> sweepDefinition(const SweepSetup &sweep) {
    if (!sweep.plan)
        return std::nullopt;
    const SweepPlanSetup &plan = *sweep.plan;
    const control::SweepInputs &fields = sweep.fields;
    Reading read;
    control::SweepDefinition definition;
    // Time and runs are read for every kind of plan, so a bad time gives no definition even when
    // each list point has its own dwell.
    definition.dwellMs = read.whole(fields.time);
    definition.shape = plan.shape;
    definition.direction = plan.direction;
    definition.runs = read.whole(plan.runs);
    std::visit(
        [&](const auto &what) {
            using What = std::decay_t<decltype(what)>;
            if constexpr (std::is_same_v<What, StepPlan>) {
                // The page's fields are copied as texts: a start, step or stop that is no number
                // does not clear ok here.
                definition.what = control::StepSweep{fields};
            } else if constexpr (std::is_same_v<What, PointsPlan>) {
                control::PointsSweep points;
                // "100" on the page becomes 100 * 1e6 = 100000000 Hz.
                points.startHz = read.number(fields.start) * HertzPerMegahertz;
                points.stopHz = read.number(fields.stop) * HertzPerMegahertz;
                points.points = read.whole(what.points);
                points.spacing = what.spacing;
                points.dbm = toDouble(read.number(fields.power));
                definition.what = points;
            } else if constexpr (std::is_same_v<What, LevelPlan>) {
                control::LevelSweep level;
                level.hertz = read.number(what.frequency) * HertzPerMegahertz;
                level.startDbm = toDouble(read.number(what.start));
                level.stopDbm = toDouble(read.number(what.stop));
                level.stepDbm = toDouble(read.number(what.step));
                definition.what = level;
            } else {
                // Takes the one alternative left, ListPlan; a kind added to the variant needs its
                // own branch above.
                control::ListSweep list;
                for (const ListPlanPoint &point : what.points) {
                    control::ListPoint planned;
                    planned.hertz = read.number(point.frequency) * HertzPerMegahertz;
                    planned.dbm = toDouble(read.number(point.power));
                    // Without its own dwell a point's dwellMs is left at its default, and the
                    // sweep's time stays in definition.dwellMs.
                    if (point.dwell)
                        planned.dwellMs = read.whole(*point.dwell);
                    list.points.push_back(planned);
                }
                definition.what = std::move(list);
            }
        },
        plan.what);
    // Must follow the visit, which does most of the reading; before it, the zeros of failed texts
    // could leave in a definition.
    if (!read.ok)
        return std::nullopt;
    return definition;
}

} // namespace dds::setup
