// SPDX-License-Identifier: MIT
#pragma once

#include "plot/axis_ticks.h"
#include "plot/plot_data.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QFontMetricsF;

namespace dds::plot {

// An axis as laid out: its range, scale, ticks and their labels.
struct AxisFrame {
    AxisRange range;
    AxisScale scale = AxisScale::Linear;
    Ticks ticks;
    std::vector<QString> labels; // one per tick
    QString title;               // label and unit as shown

    // Where a value falls between the range's ends: 0 at min, 1 at max; nothing for a value
    // the axis cannot show (not finite, or zero or below on a log axis).
    std::optional<double> fraction(double value) const;
    double valueAt(double fraction) const;
};

// Where a plot's parts go inside a rectangle, and the mapping between data and pixels. The
// painter draws from it and the widget reads the pointer through it, so both agree.
struct PlotFrame {
    QRectF bounds;   // the whole rectangle given
    QRectF area;     // inside the axes: where series are drawn
    QRectF titleBox; // empty without a title
    AxisFrame x;
    AxisFrame y;

    // The pixel of a data point (outside `area` when the point is out of range); nothing for
    // a point the axes cannot show.
    std::optional<QPointF> toPixel(double x, double y) const;
    // The data point under a pixel of `area`; nothing outside it.
    std::optional<PlotPoint> toData(QPointF pixel) const;
};

// Lays a plot out in `bounds` with the font whose metrics are given (the painter's, on its
// device): ranges from the data unless fixed, as many ticks as fit without crowding.
PlotFrame layoutPlot(const QRectF &bounds, const PlotData &data, const QFontMetricsF &metrics);

// The data range an axis shows for a plot's data when it is not fixed.
AxisRange dataRangeX(const PlotData &data);
AxisRange dataRangeY(const PlotData &data);

} // namespace dds::plot
