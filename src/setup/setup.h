// SPDX-License-Identifier: MIT
#pragma once

#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "control/sweep_page.h"
#include "control/sweep_plan.h"

#include <optional>
#include <string>
#include <vector>

namespace dds::setup {

// A bench's configuration as the pages hold it: field texts as typed (with the current
// locale's decimal separator, as the pages read them) and selected items. A page left out
// is one the setup does not touch.

struct SweepSetup {
    control::SweepInputs fields; // the Sweep page's five
    // Another kind of sweep; without it the sweep is the page's own. A file keeps only what
    // a plan adds to the page: its dwell is the page's time, and a points sweep's start,
    // stop and power and a step sweep's fields are the page's (onPage below makes a plan so).
    std::optional<control::SweepDefinition> plan;
};

struct Setup {
    std::optional<control::ManualInputs> manual;
    std::optional<SweepSetup> sweep;
    std::optional<control::PresetsInputs> presets;
    std::optional<control::CorrectionInputs> correction;
    std::optional<control::PllInputs> pll;
};

// Every page at the window's initial contents; the sweep is the page's own.
Setup templateSetup();

// The plan with the values a file takes from the Sweep page set from `fields`: the dwell
// from the time, a step sweep's fields, a points sweep's start, stop and power. Nothing
// when one of those texts does not read as a number (never so for fields that readSetup
// gave or checkSetup passed).
std::optional<control::SweepDefinition> onPage(control::SweepDefinition plan,
                                               const control::SweepInputs &fields);

} // namespace dds::setup
