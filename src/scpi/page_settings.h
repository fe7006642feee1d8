// SPDX-License-Identifier: MIT
#pragma once

#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "control/sweep_page.h"
#include "control/sweep_plan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dds::scpi {

enum class FrequencyMode { Cw, Sweep, List };

// What INITiate sweeps and how often, beyond the Sweep page's fields. The defaults keep
// INITiate the Sweep page's Start: a stepped sawtooth up, until stopped. Numbers are held
// as the pages hold theirs, as texts with the locale's separator.
struct SweepKindSettings {
    FrequencyMode frequencyMode = FrequencyMode::Sweep;
    bool powerSweep = false;   // POW:MODE SWE: the power swept at the CW frequency
    std::optional<int> points; // SWE:POIN; none: by SWE:STEP, the page's way
    control::SweepSpacing spacing = control::SweepSpacing::Linear;
    control::SweepShape shape = control::SweepShape::Sawtooth;
    control::SweepDirection direction = control::SweepDirection::Up;
    std::string powerStart = "-25";           // dBm
    std::string powerStop = "10";             // dBm
    std::string powerStep = "1";              // dB
    std::vector<std::string> listFrequencies; // MHz
    std::vector<std::string> listPowers;      // dBm
    std::vector<std::int64_t> listDwells;     // ms; none: SWE:DWEL; one: for every point
    bool continuous = true;                   // INIT:CONT
    std::optional<int> count;                 // SWE:COUN: runs, whatever INIT:CONT says

    bool operator==(const SweepKindSettings &) const = default;
};

// The inputs of every page as the server holds them, starting from the window's initial
// contents. A command changes one input and sends the page's whole Set, as pressing the
// page's button would with the other fields as they stand. On the Manual page an input no
// client has given is left out, so it goes out as the generator last reported it and FREQ
// alone changes the frequency and nothing else.
struct PageSettings {
    control::ManualChange manual;
    control::SweepInputs sweep;
    SweepKindSettings sweepKind;
    control::PresetsInputs presets;
    control::CorrectionInputs correction;
    control::PllInputs pll;

    bool operator==(const PageSettings &) const = default;
};

} // namespace dds::scpi
