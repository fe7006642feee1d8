// SPDX-License-Identifier: MIT
#pragma once

#include "plot/plot_data.h"
#include "plot/plot_frame.h"

#include <QRectF>

class QPainter;

namespace dds::plot {

// Draws a plot into `bounds` with the painter's font: background, grid, axes with their
// ticks and titles, the series (broken at gaps), markers, the cursor and a legend of the
// named series. Returns the frame it drew with (where each data point went). Works on any
// paint device: a widget, a QImage, an SVG generator.
PlotFrame paintPlot(QPainter &painter, const QRectF &bounds, const PlotData &data);

} // namespace dds::plot
