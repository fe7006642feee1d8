// SPDX-License-Identifier: MIT
#pragma once

#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "control/sweep_page.h"
#include "scpi/page_settings.h"
#include "scpi/scpi_error.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dds::scpi {

// *SAV and *RCL number their setups 0 to 9; each is a named setup of its own.
inline constexpr int MaxStateNumber = 9;
std::string stateNumberName(int number);

// A client's name for a setup becomes a file name, so it may hold no path: 1 to 64 of
// letters, digits, '-', '_' and '.', not starting with '.', without "..".
inline constexpr std::size_t MaxStateNameLength = 64;
bool isStateName(std::string_view name);
// What a name may be, for the error that refuses one.
inline constexpr std::string_view StateNameRule =
    "letters, digits, - _ . (not first, no ..), at most 64";

// The Sweep page's fields with what INITiate sweeps beyond them.
struct SavedSweep {
    control::SweepInputs fields;
    SweepKindSettings kind;
};

// What a recalled setup holds: each page it gives. A page it leaves out is not touched.
// The Manual page is whole, so nothing of it is left to the generator's report.
struct RecalledState {
    std::optional<control::ManualInputs> manual;
    std::optional<SavedSweep> sweep;
    std::optional<control::PresetsInputs> presets;
    std::optional<control::CorrectionInputs> correction;
    std::optional<control::PllInputs> pll;
};

// A recalled setup, or the error that says why there is none.
struct RecallResult {
    std::optional<RecalledState> state;
    Error error;
};

} // namespace dds::scpi
