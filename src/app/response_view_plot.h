// SPDX-License-Identifier: MIT
#pragma once

#include "plot/plot_data.h"
#include "response/measurement.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// What the Response view plots: the level read at each point (dBm), with the reference's
// level beside it when the run has one, or the response (the level less the reference, dB).
enum class ResponseQuantity { Level, Response };

struct ResponseViewOptions {
    ResponseQuantity shown = ResponseQuantity::Level;
    bool log = false; // the plan's spacing, so the x axis's scale
    // The plan's ends in Hz: the x axis stays put while the points come in.
    double startHz = 1e6;
    double stopHz = 200e6;
    // The point under the pointer, marked with a cursor at its frequency.
    std::optional<std::size_t> marked;
};

dds::plot::PlotData responseViewPlot(const std::vector<dds::response::Measurement> &points,
                                     const ResponseViewOptions &options);

// The measured point nearest a frequency (by its logarithm on a log axis); none without
// points or for a frequency that is no number.
std::optional<std::size_t> nearestPoint(const std::vector<dds::response::Measurement> &points,
                                        double hertz, bool log);

// "12.5 MHz   -3.214 dBm   response -0.512 dB" (the response only where the point has one).
QString readoutText(const dds::response::Measurement &point);
