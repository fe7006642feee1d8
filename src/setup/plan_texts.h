// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_page.h"
#include "control/sweep_plan.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dds::setup {

// A sweep plan as a file holds it: numbers as text with '.' as the separator, and only what
// the plan adds to the Sweep page (its dwell is the page's time; a points sweep's start,
// stop and power, and a step sweep's fields, are the page's too). The reader and the writer
// convert between this and control::SweepDefinition, and the SCPI server its registers.

struct StepTexts {};

struct PointsTexts {
    std::string points;
    control::SweepSpacing spacing = control::SweepSpacing::Linear;
};

struct LevelTexts {
    std::string frequency; // MHz
    std::string start;     // dBm
    std::string stop;      // dBm
    std::string step;      // dB
};

struct ListPointTexts {
    std::string frequency;            // MHz
    std::string power;                // dBm
    std::optional<std::string> dwell; // ms; the Sweep page's time when left out
};

struct ListTexts {
    std::vector<ListPointTexts> points;
};

struct PlanTexts {
    // In the order of the kind words (format_words.h).
    std::variant<StepTexts, PointsTexts, LevelTexts, ListTexts> what;
    control::SweepShape shape = control::SweepShape::Sawtooth;
    control::SweepDirection direction = control::SweepDirection::Up;
    std::string runs;
};

// The plan's texts, each number in the fewest decimals that read back as the same value
// ("20.5" for 20.5 MHz), whole numbers as they are.
PlanTexts planTexts(const control::SweepDefinition &plan);

// The plan a file's texts give with the page's fields (page texts, the locale's separator);
// nothing when one of the numbers does not read (never so once each passed its check).
std::optional<control::SweepDefinition> planOf(const PlanTexts &texts,
                                               const control::SweepInputs &fields);

} // namespace dds::setup
