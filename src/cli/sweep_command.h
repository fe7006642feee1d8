// SPDX-License-Identifier: MIT
#pragma once

#include "cli/generator_link.h"
#include "cli/sweep_list_csv.h"
#include "control/sweep_page.h"
#include "control/sweep_plan.h"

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
struct SweepRequest : SweepRun {
    // The page's own sweep (no plan): its interval in ms, as the page's Start gives it.
    int interval = 0;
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

// The page's fields of a step sweep (the page's own, or one with shape, direction or runs).
const control::SweepInputs &pageFields(const SweepRequest &request);

} // namespace dds::cli
