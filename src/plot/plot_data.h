// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace dds::plot {

enum class AxisScale { Linear, Log };

// One axis: its title and unit, its scale and an optional fixed range. With `siPrefix` the
// tick labels carry the unit with an SI prefix ("10 MHz", "150 kHz"; values in the base unit,
// Hz), otherwise they are plain numbers and the unit follows the title ("Power (µW)").
struct PlotAxis {
    QString label;
    QString unit;
    AxisScale scale = AxisScale::Linear;
    bool siPrefix = false;
    std::optional<double> min; // both or neither: otherwise the range follows the data
    std::optional<double> max;
    std::optional<double> tickStep; // a linear axis labelled at this step instead of a nice one
};

// A point of a series. A non-finite y (or x) is a gap: the line breaks there and nothing is
// drawn for it; so is a value a log axis cannot show (zero or below).
struct PlotPoint {
    double x = 0;
    double y = 0;
};

struct PlotSeries {
    QString name; // in the legend; a series without a name is left out of it
    std::vector<PlotPoint> points;
    QColor color;            // invalid: the palette's colour for the series' place
    bool showPoints = false; // a dot at every drawn point besides the line
};

enum class MarkerShape { Circle, Square, Cross };

// A marked point with an optional label above it (a point of interest, a readout).
struct PlotMarker {
    double x = 0;
    double y = 0;
    QString label;
    MarkerShape shape = MarkerShape::Circle;
    QColor color; // invalid: the plot's marker colour
};

// A vertical line at a position of x (where a sweep is, a marker's frequency).
struct PlotCursor {
    double x = 0;
    QString label;
};

// Everything a plot shows; no widget needed, so a file can be drawn from it as well.
struct PlotData {
    QString title;
    PlotAxis x;
    PlotAxis y;
    std::vector<PlotSeries> series;
    std::vector<PlotMarker> markers;
    // The legend's entry for the markers, drawn as the first marker is; none when empty.
    QString markerLegend;
    std::optional<PlotCursor> cursor;
};

} // namespace dds::plot
