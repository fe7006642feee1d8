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
#include <variant>
#include <vector>

namespace dds::setup {

// A bench's configuration as the pages hold it: field texts as typed (with the current
// locale's decimal separator, as the pages read them) and selected items. A page left out
// is one the setup does not touch.

// A sweep of one of control/sweep_plan.h's kinds, in text form. Every kind takes its dwell
// from the Sweep page's time; a points sweep also takes start, stop and power from the page.
struct StepPlan {}; // the page's own points: start, start + step, ... below the stop

struct PointsPlan {
    std::string points = "11"; // how many, both ends included
    control::SweepSpacing spacing = control::SweepSpacing::Linear;
};

struct LevelPlan {
    std::string frequency = "100"; // MHz
    std::string start = "-25";     // dBm
    std::string stop = "10";       // dBm
    std::string step = "1";        // dB
};

struct ListPlanPoint {
    std::string frequency;            // MHz
    std::string power;                // dBm
    std::optional<std::string> dwell; // ms; the Sweep page's time when left out
};

struct ListPlan {
    std::vector<ListPlanPoint> points;
};

struct SweepPlanSetup {
    std::variant<StepPlan, PointsPlan, LevelPlan, ListPlan> what = StepPlan{};
    control::SweepShape shape = control::SweepShape::Sawtooth;
    control::SweepDirection direction = control::SweepDirection::Up;
    std::string runs = "0"; // 0: until stopped
};

struct SweepSetup {
    control::SweepInputs fields; // the Sweep page's five
    // Another kind of sweep; without it the sweep is the page's own.
    std::optional<SweepPlanSetup> plan;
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

// The sweep that `sweep.plan` describes, for control::planSweep; nothing without a plan or
// when one of its texts does not read as a number (never so for a setup that readSetup
// gave or checkSetup passed).
std::optional<control::SweepDefinition> sweepDefinition(const SweepSetup &sweep);

} // namespace dds::setup
