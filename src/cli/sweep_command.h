// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_page.h"

#include <chrono>
#include <optional>
#include <string>

namespace dds::cli {

// `sweep START STEP STOP --interval MS --power DBM [--for SECONDS | --count N]`: the Sweep
// page's points, with the page's wrap, exclusive stop and rhythm.
struct SweepRequest {
    control::SweepInputs inputs;                       // the five fields as accepted
    int interval = 0;                                  // ms
    std::optional<std::chrono::milliseconds> duration; // --for
    std::optional<long long> count;                    // --count: points sent, the first included
};

struct SweepArguments {
    std::string start;
    std::string step;
    std::string stop;
    std::optional<std::string> interval;
    std::optional<std::string> power;
    std::optional<std::string> duration;
    std::optional<std::string> count;
};

// Checks every value the way the page's Start does, refusing (BadInput) what it would replace
// by its fallback. Frequencies in MHz, the interval in whole ms, the power in dBm, the
// duration in seconds; --interval and --power must be given.
SweepRequest parseSweep(const SweepArguments &arguments);

} // namespace dds::cli
