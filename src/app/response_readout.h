// SPDX-License-Identifier: MIT
#pragma once

#include "plot/response_plot.h"
#include "response/measurement.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// What the Response view shows: the level (the reference's beside it) or the response.
using ResponseQuantity = dds::plot::ResponseShown;

// The measured point nearest a frequency (by its logarithm on a log axis); none without
// points or for a frequency that is no number.
std::optional<std::size_t> nearestPoint(const std::vector<dds::response::Measurement> &points,
                                        double hertz, bool log);

// "12.5 MHz   -3.214 dBm   response -0.512 dB" (the response only where the point has one).
QString readoutText(const dds::response::Measurement &point);
