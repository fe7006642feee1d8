// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_fields.h"
#include "control/refusal.h"
#include "entry/frequency_units.h"
#include "entry/result.h"
#include "setup/plan_texts.h"
#include "setup/setup.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace dds::setup {

// The numbers of a setup. In a file a number is text with '.' as the decimal separator
// whatever the locale, so a file reads the same everywhere; in a Setup it has the current
// locale's separator, as the pages read it.

enum class TextForm { File, Page };

// Between the file's form and the page's: '.' and the locale's separator trade places, so
// the change is undone exactly and a text the page would not read never reads as a number.
std::string swapSeparator(std::string_view text);

// A number of the setup as messages name it and the rule it is checked by.
struct NumberField {
    std::string name; // "manual frequency", "preset 2 power", "sweep list point 3 dwell"
    control::FieldSpec spec;
    std::string afterText = {}; // " with MHz": the unit the range depends on
    // Only the shape is checked here: the sweep's points are checked one by one by
    // control::planSweep, which names the point.
    bool rangeByPlan = false;
};

// Refused, with the message, for a number the setup refuses; done when the page takes it as
// it stands.
dds::Outcome<> checkNumber(const NumberField &field, const std::string &text, TextForm form);

namespace number_specs {
// Of the other sweep kinds, under the pages' rule: a whole number of points as planSweep
// allows them; any number of runs; a power step whose range is planSweep's (these words only
// word a text that is no number).
inline const control::FieldSpec Points{
    "points", {2, static_cast<double>(control::MaxSweepPoints), 2}, "points", true};
inline const control::FieldSpec Runs{"runs", {0, 2147483647, 0}, "runs", true};
inline const control::FieldSpec LevelStep{"level step", {0, 35, 1}, "dB"};
} // namespace number_specs

// Calls visit(field, text) for every number of the setup's pages, page by page in the pages'
// order, and atPlan() where the sweep's plan is in that order; `text` is mutable when the
// setup is.
template <typename S, typename Visit, typename AtPlan>
void forEachNumber(S &setup, Visit &&visit, AtPlan &&atPlan) {
    namespace fields = control::page_fields;
    if (setup.manual) {
        auto &manual = *setup.manual;
        const entry::FrequencyUnit unit = entry::unitFromIndex(manual.unitItem);
        visit(NumberField{"manual frequency", fields::manualFrequency(unit),
                          " with " + std::string(entry::unitInfo(unit).name)},
              manual.frequency);
        visit(NumberField{"manual power", fields::manualPower()}, manual.power);
    }
    if (setup.sweep) {
        auto &sweep = *setup.sweep;
        visit(NumberField{"sweep time", fields::sweepTime()}, sweep.fields.time);
        visit(NumberField{"sweep power", fields::sweepPower()}, sweep.fields.power);
        visit(NumberField{"sweep start", fields::sweepStart()}, sweep.fields.start);
        visit(NumberField{"sweep step", fields::sweepStep()}, sweep.fields.step);
        visit(NumberField{"sweep stop", fields::sweepStop()}, sweep.fields.stop);
        atPlan();
    }
    if (setup.presets) {
        auto &presets = setup.presets->presets;
        for (int preset = 1; preset <= static_cast<int>(presets.size()); ++preset) {
            auto &texts = presets[static_cast<std::size_t>(preset - 1)];
            const control::FieldSpec frequency = fields::presetFrequency(preset);
            const control::FieldSpec power = fields::presetPower(preset);
            visit(NumberField{frequency.name, frequency}, texts.frequency);
            visit(NumberField{power.name, power}, texts.power);
        }
    }
    if (setup.correction) {
        auto &values = setup.correction->values;
        for (int field = 0; field < static_cast<int>(values.size()); ++field) {
            const control::FieldSpec value = fields::correctionValue(field);
            visit(NumberField{value.name, value}, values[static_cast<std::size_t>(field)]);
        }
    }
}

template <typename S, typename Visit> void forEachNumber(S &setup, Visit &&visit) {
    forEachNumber(setup, visit, [] {});
}

// Calls visit(field, text) for every number of a file's plan, in the file's order.
template <typename P, typename Visit> void forEachPlanNumber(P &plan, Visit &&visit) {
    namespace fields = control::page_fields;
    const control::FieldSpec megahertz = fields::manualFrequency(entry::FrequencyUnit::MHz);
    std::visit(
        [&](auto &what) {
            using What = std::remove_cvref_t<decltype(what)>;
            if constexpr (std::is_same_v<What, PointsTexts>) {
                visit(NumberField{"sweep plan points", number_specs::Points}, what.points);
            } else if constexpr (std::is_same_v<What, LevelTexts>) {
                visit(NumberField{"sweep plan frequency", megahertz, {}, true}, what.frequency);
                visit(NumberField{"sweep plan level_start", fields::sweepPower(), {}, true},
                      what.start);
                visit(NumberField{"sweep plan level_stop", fields::sweepPower(), {}, true},
                      what.stop);
                visit(NumberField{"sweep plan level_step", number_specs::LevelStep, {}, true},
                      what.step);
            } else if constexpr (std::is_same_v<What, ListTexts>) {
                for (std::size_t i = 0; i < what.points.size(); ++i) {
                    auto &point = what.points[i];
                    const std::string name = "sweep list point " + std::to_string(i + 1);
                    visit(NumberField{name + " frequency", megahertz, {}, true}, point.frequency);
                    visit(NumberField{name + " power", fields::sweepPower(), {}, true},
                          point.power);
                    if (point.dwell)
                        visit(NumberField{name + " dwell", fields::sweepTime()}, *point.dwell);
                }
            }
        },
        plan.what);
    visit(NumberField{"sweep plan runs", number_specs::Runs}, plan.runs);
}

} // namespace dds::setup
