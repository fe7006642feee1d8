// SPDX-License-Identifier: MIT
#pragma once

#include "cli/sweep_list_csv.h"
#include "control/sweep_page.h"
#include "control/sweep_plan.h"
#include "generator/generator.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dds::cli {

// `sweep`, in one of four forms:
//   START STEP STOP                  the Sweep page's points, with its wrap, exclusive stop and
//                                    rhythm (MHz)
//   START STOP --points N [--log]    N points from START to STOP, both included
//   --level START STOP STEP --freq F the power from START to STOP dBm by STEP dB at F
//   --list FILE                      the rows of a CSV file (sweep_list_csv.h)
// with --interval MS, --power DBM, [--triangle] [--down] [--once | --runs N],
// [--for SECONDS | --count N].
struct SweepRequest {
    // The page's own sweep, when no option asks for more: sent as the Sweep page's Start does.
    control::SweepInputs inputs; // the five fields as accepted
    int interval = 0;            // ms
    // Any other sweep, every point worked out and checked: sent by the engine's startPlan.
    std::optional<control::SweepPlan> plan;
    std::optional<std::chrono::milliseconds> duration; // --for
    std::optional<long long> count;                    // --count: points sent, the first included
};

// Every member has an initializer, so that a call may name only what it gives.
struct SweepArguments {
    std::vector<std::string> positional{};
    std::optional<std::string> interval = std::nullopt;
    std::optional<std::string> power = std::nullopt;
    std::optional<std::string> duration = std::nullopt;
    std::optional<std::string> count = std::nullopt;
    std::optional<std::string> points = std::nullopt;
    bool log = false;
    bool level = false;
    std::optional<std::string> frequency = std::nullopt; // --freq
    std::optional<std::string> list = std::nullopt;      // the file's name
    bool triangle = false;
    bool down = false;
    bool once = false;
    std::optional<std::string> runs = std::nullopt;
};

using SweepListReader = std::function<SweepList(const std::string &file)>;

// Checks every value, refusing (BadInput, one line) what the page's Start would replace by
// its fallback, and every point of the sweep (control::planSweep) before anything is sent.
// Step-sweep frequencies in MHz; --points and --freq frequencies in MHz or with Hz, kHz or
// MHz; the interval in whole ms, powers in dBm, the duration in seconds. The list is read
// with readList.
SweepRequest parseSweep(const SweepArguments &arguments,
                        const SweepListReader &readList = readSweepListFile);

// Runs a checked sweep on the held generator until its count, runs or duration end it, or
// Ctrl-C (the page's Stop), then waits for its last point to be written; with
// `showProgress`, a progress line when stdout is a terminal. Runs the event loop; the exit
// code.
int runSweepRequest(generator::Generator &generator, const SweepRequest &request,
                    bool showProgress);

} // namespace dds::cli
