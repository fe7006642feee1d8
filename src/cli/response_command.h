// SPDX-License-Identifier: MIT
#pragma once

#include "cli/generator_link.h"
#include "cli/sweep_command.h"
#include "cli/sweep_list_csv.h"
#include "control/sweep_plan.h"
#include "measure/detector.h"
#include "response/response_run.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dds::cli {

// `response START STOP --points N [--log] | --list FILE`: the sweep plan of `sweep`, run once,
// a detector read at each point. Every member has an initializer, so that a call may name
// only what it gives.
struct ResponseArguments {
    std::vector<std::string> positional{};
    std::optional<std::string> points = std::nullopt;
    bool log = false;
    std::optional<std::string> list = std::nullopt;
    std::optional<std::string> power = std::nullopt;
    std::optional<std::string> meter = std::nullopt;
    std::optional<std::string> meterTune = std::nullopt;
    std::optional<std::string> meterPrepare = std::nullopt;
    std::optional<std::string> meterRead = std::nullopt;
    std::optional<std::string> meterTimeout = std::nullopt; // ms
    std::optional<std::string> settle = std::nullopt;       // ms
    std::optional<std::string> average = std::nullopt;
    std::optional<std::string> csv = std::nullopt;
    std::optional<std::string> saveReference = std::nullopt;
    std::optional<std::string> reference = std::nullopt;
    std::optional<std::string> plot = std::nullopt;
};

struct ResponseRequest {
    std::vector<control::PlannedPoint> plan;
    std::string kind; // "log frequency sweep, 21 points"
    response::RunSettings settings;
    std::string meter;
    measure::DetectorOptions detector;
    std::optional<std::string> csv; // nothing or "-": standard output
    std::optional<std::string> saveReference;
    std::optional<std::string> reference;
    std::optional<std::string> plot; // a .png or .svg file
    bool logFrequency = false;       // --log: the plot's frequency axis too
    bool showProgress = false;
};

// Checks every value and every point before anything is sent; BadInput (one line) for what
// is refused.
ResponseRequest parseResponse(const ResponseArguments &arguments,
                              const SweepListReader &readList = readSweepListFile);

// The run on a link and a detector, both open: the CSV (and the reference) written, the
// progress line on a terminal, Ctrl-C kept to the points measured. The exit code: ExitOk when
// done or stopped by Ctrl-C, ExitNoGenerator when the detector or the generator failed (said
// on stderr, the CSV holding the points before), ExitBadInput for a file that cannot be read
// or written, or a reference of another plan (before anything is sent). With --plot the plot
// of the points measured is written however the run ends; it needs a QGuiApplication
// (drawsPlot).
int measureResponse(GeneratorLink &link, const ResponseRequest &request,
                    std::unique_ptr<measure::Detector> detector);

// Whether these arguments (the program's, after its name) ask for a plot: dds-ctl then makes
// a QGuiApplication on the offscreen platform, which drawing text needs, and otherwise none.
bool drawsPlot(const QStringList &arguments);

} // namespace dds::cli
