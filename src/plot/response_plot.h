// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_plan.h"
#include "plot/plot_data.h"
#include "response/measurement.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace dds::plot {

// What a response plot shows: the level read at each point (with the reference's level beside
// it where the points have one), the response alone (the level less the reference), or the
// level and, where there is a reference, the response together (dds-ctl's file).
enum class ResponseShown { Level, Response, LevelAndResponse };

struct ResponsePlotOptions {
    // Empty: named by what is shown.
    QString title;
    // A log plan: frequencies on a log axis.
    bool logFrequency = false;
    ResponseShown shown = ResponseShown::LevelAndResponse;
    // The point under the pointer (an index into the measured points): marked, with a cursor
    // at its frequency.
    std::optional<std::size_t> marked;
};

// A frequency response as a plot against the frequency in Hz (SI-prefixed ticks). The
// frequency axis spans the whole plan, so a run that ended early (or has not begun) shows
// where it stands.
PlotData responsePlot(const std::vector<control::PlannedPoint> &plan,
                      const std::vector<response::Measurement> &measured,
                      const ResponsePlotOptions &options);

} // namespace dds::plot
