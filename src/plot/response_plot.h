// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_plan.h"
#include "plot/plot_data.h"
#include "response/measurement.h"

#include <QString>

#include <vector>

namespace dds::plot {

struct ResponsePlotOptions {
    QString title;
    // A --log plan: frequencies on a log axis.
    bool logFrequency = false;
};

// A frequency response as a plot: the measured level in dBm and, once a reference is taken
// off, the device's response in dB, against the frequency in Hz (SI-prefixed ticks). The
// frequency axis spans the whole plan, so a run that ended early shows where it stopped.
PlotData responsePlot(const std::vector<control::PlannedPoint> &plan,
                      const std::vector<response::Measurement> &measured,
                      const ResponsePlotOptions &options);

} // namespace dds::plot
