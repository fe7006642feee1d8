// SPDX-License-Identifier: MIT
#include "setup/setup.h"

#include "entry/number_text.h"

namespace dds::setup {

namespace {

// Gives the initial setup and completes a sweep plan with what the Sweep page holds. onPage works
// on its own copy of the plan: it sets the dwell whatever the kind, then fills in what a step or
// points sweep takes from the page. Level and list sweeps get the dwell alone.
constexpr long double HertzPerMegahertz = 1e6L;

std::optional<long double> numberOf(const std::string &text) {
    // The shape is tested first, so StrToFloat is given only texts that isNumberText accepts.
    if (!entry::isNumberText(text))
        return std::nullopt;
    return entry::StrToFloat(text);
}

} // namespace

Setup templateSetup() {
    return {control::ManualInputs{}, SweepSetup{}, control::PresetsInputs{},
            control::CorrectionInputs{}, control::PllInputs{}};
}

std::optional<control::SweepDefinition> onPage(control::SweepDefinition plan,
                                               const control::SweepInputs &fields) {
    const std::optional<std::int32_t> dwell = entry::readWholeNumber(fields.time);
    if (!dwell)
        return std::nullopt;
    plan.dwellMs = *dwell;
    if (auto *step = std::get_if<control::StepSweep>(&plan.what)) {
        step->fields = fields;
    } else if (auto *points = std::get_if<control::PointsSweep>(&plan.what)) {
        const std::optional<long double> start = numberOf(fields.start);
        const std::optional<long double> stop = numberOf(fields.stop);
        const std::optional<long double> power = numberOf(fields.power);
        if (!start || !stop || !power)
            return std::nullopt;
        // The page is in megahertz and the plan in hertz: "10" becomes 10000000.
        points->startHz = *start * HertzPerMegahertz;
        points->stopHz = *stop * HertzPerMegahertz;
        points->dbm = entry::toDouble(*power);
    }
    return plan;
}

} // namespace dds::setup
