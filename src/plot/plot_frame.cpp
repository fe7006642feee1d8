// SPDX-License-Identifier: MIT
#include "plot/plot_frame.h"

#include "plot/plot_style.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dds::plot {

namespace {

// The tick count handed to niceRange while ranges are worked out, before the layout knows how many
// ticks fit.
constexpr int AutoTickCount = 6;
// A share of the data's span, added at each end of a linear y range.
constexpr double DataMargin = 0.04;
// How far outside the area, in area sizes, a point is drawn at most.
constexpr double FarOff = 1000;
// The x labels' first guess of their width, before the labels of the chosen ticks are known.
constexpr double GuessLabelEms = 5;
// Linear ticks of a fixed step, at most this many (a step far too small for the range would
// otherwise make millions).
constexpr int MaxFixedTicks = 1000;

// The one test for what an axis can place: ranges, fixed limits and fraction() all use it, so a
// value that widens a range can also be drawn.
bool showable(double value, AxisScale scale) {
    return std::isfinite(value) && (scale == AxisScale::Linear || value > 0);
}

// Starts inverted, with min above max, so the first value added sets both ends and empty() holds
// until then. Callers must filter out values that are not finite.
struct Extent {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    void add(double value) {
        min = std::min(min, value);
        max = std::max(max, value);
    }
    bool empty() const { return min > max; }
};

// The log fallback starts at 1 because zero has no logarithm.
AxisRange emptyRange(AxisScale scale) {
    return scale == AxisScale::Log ? AxisRange{1, 10} : AxisRange{0, 1};
}

// The fixed limits count only as a pair. If one is missing, cannot be shown on this scale, or
// equals the other, the data range is used whole. Reversed limits are swapped: 10 and 2 give 2 to
// 10.
AxisRange fixedOr(const PlotAxis &axis, AxisRange data) {
    if (axis.min && axis.max && showable(*axis.min, axis.scale) &&
        showable(*axis.max, axis.scale) && *axis.min != *axis.max)
        return {std::min(*axis.min, *axis.max), std::max(*axis.min, *axis.max)};
    return data;
}

// A log range of one value, or of values within a few percent, spans a decade around them.
AxisRange widenLog(AxisRange range) {
    // Both ends must be above zero. The test is a ratio below 2, and each end then moves by the
    // square root of ten: 5 to 5 becomes about 1.58 to 15.8, while 2 to 4 stays as it is.
    if (range.max / range.min < 2)
        return {range.min / std::sqrt(10.0), range.max * std::sqrt(10.0)};
    return range;
}

// With SI prefixes the unit is part of the tick labels, so the title leaves it out.
QString axisTitle(const PlotAxis &axis) {
    if (axis.unit.isEmpty() || axis.siPrefix)
        return axis.label;
    if (axis.label.isEmpty())
        return axis.unit;
    return QStringLiteral("%1 (%2)").arg(axis.label, axis.unit);
}

Ticks ticksFor(const PlotAxis &axis, AxisRange range, int maxCount) {
    if (axis.scale == AxisScale::Log)
        return logTicks(range, maxCount);
    // A fixed step counts only on a linear axis. One that is zero, negative or too fine falls
    // through to linearTicks: a step of 1 over 0 to 2000 is ignored.
    if (axis.tickStep && *axis.tickStep > 0 &&
        (range.max - range.min) / *axis.tickStep < MaxFixedTicks) {
        Ticks ticks;
        ticks.step = *axis.tickStep;
        // Multiplying a whole k avoids the rounding error that repeated adding would build up, and
        // the 1e-9 keeps a tick lying on an end of the range. A range of 1 to 10 with step 2.5
        // runs k from 1 to 4: 2.5, 5, 7.5, 10.
        for (double k = std::ceil(range.min / ticks.step - 1e-9);
             k <= std::floor(range.max / ticks.step + 1e-9); ++k)
            ticks.values.push_back(k * ticks.step);
        return ticks;
    }
    return linearTicks(range, maxCount);
}

// Labels are rebuilt in tick order, since the painter looks up a tick's label by the same index.
void labelTicks(AxisFrame &frame, const PlotAxis &axis) {
    frame.labels.clear();
    const std::string unit = axis.unit.toStdString();
    for (const double value : frame.ticks.values) {
        // A log tick (no step) shows as many decimals as it needs itself: 0.01, 1, 1000.
        const double resolution = frame.ticks.step > 0 ? frame.ticks.step : value;
        const std::string text =
            axis.siPrefix ? siText(value, unit, frame.ticks.step) : numberText(value, resolution);
        frame.labels.push_back(QString::fromStdString(text).trimmed());
    }
}

AxisFrame axisFrame(const PlotAxis &axis, AxisRange range, int maxCount) {
    AxisFrame frame;
    frame.range = range;
    frame.scale = axis.scale;
    frame.title = axisTitle(axis);
    // The ticks have to be set before labelTicks, which reads both their values and their step.
    // Even a tiny plot asks for two.
    frame.ticks = ticksFor(axis, range, std::max(2, maxCount));
    labelTicks(frame, axis);
    return frame;
}

double widest(const std::vector<QString> &labels, const QFontMetricsF &metrics) {
    double width = 0;
    for (const QString &label : labels)
        width = std::max(width, metrics.horizontalAdvance(label));
    return width;
}

} // namespace

// The result is not clamped: a value outside the range gives less than 0 or more than 1, and
// callers decide what to do with it. On a log axis from 1 to 100, 10 lands at 0.5. The range's
// ends must differ, or this divides by zero.
std::optional<double> AxisFrame::fraction(double value) const {
    if (!showable(value, scale))
        return std::nullopt;
    if (scale == AxisScale::Log)
        return (std::log10(value) - std::log10(range.min)) /
               (std::log10(range.max) - std::log10(range.min));
    return (value - range.min) / (range.max - range.min);
}

// The inverse of fraction(): on a log axis from 1 to 100, 0.5 gives 10 to the power 0 + 0.5 * 2 /
// 2... that is, the middle in decades, 10.
double AxisFrame::valueAt(double at) const {
    if (scale == AxisScale::Log)
        return std::pow(10.0, std::log10(range.min) +
                                  at * (std::log10(range.max) - std::log10(range.min)));
    return range.min + at * (range.max - range.min);
}

std::optional<QPointF> PlotFrame::toPixel(double xValue, double yValue) const {
    auto across = x.fraction(xValue);
    auto up = y.fraction(yValue);
    if (!across || !up)
        return std::nullopt;
    // A wild value far off the axis still gives a line leaving the area the right way, in
    // coordinates a painter can take.
    across = std::clamp(*across, -FarOff, 1 + FarOff);
    up = std::clamp(*up, -FarOff, 1 + FarOff);
    // Pixels grow downwards while values grow upwards, so y is measured from the bottom edge.
    return QPointF(area.left() + *across * area.width(), area.bottom() - *up * area.height());
}

std::optional<PlotPoint> PlotFrame::toData(QPointF pixel) const {
    // The size test keeps the divisions below from dividing by zero.
    if (!area.contains(pixel) || area.width() <= 0 || area.height() <= 0)
        return std::nullopt;
    return PlotPoint{x.valueAt((pixel.x() - area.left()) / area.width()),
                     y.valueAt((area.bottom() - pixel.y()) / area.height())};
}

AxisRange dataRangeX(const PlotData &data) {
    const AxisScale scale = data.x.scale;
    Extent extent;
    for (const PlotSeries &series : data.series) {
        for (const PlotPoint &point : series.points) {
            // A point counts only if both its coordinates can be shown, because toPixel drops it
            // otherwise and the axis would stretch for something not drawn.
            if (showable(point.x, scale) && showable(point.y, data.y.scale))
                extent.add(point.x);
        }
    }
    // Markers are tested on this axis alone, so one whose y cannot be shown still widens the x
    // range.
    for (const PlotMarker &marker : data.markers) {
        if (showable(marker.x, scale))
            extent.add(marker.x);
    }
    // Including the cursor keeps it in view when it lies beyond the data, as long as the axis is
    // not fixed.
    if (data.cursor && showable(data.cursor->x, scale))
        extent.add(data.cursor->x);
    if (extent.empty())
        return emptyRange(scale);
    AxisRange range{extent.min, extent.max};
    // Unlike y, x gets no margin or rounding: data from 3 to 7 fills the whole width. Only a
    // single value is widened, since a range of zero width would make fraction() divide by zero.
    if (range.min == range.max)
        range = scale == AxisScale::Log ? widenLog(range) : niceRange(range, AutoTickCount);
    return range;
}

AxisRange dataRangeY(const PlotData &data) {
    const AxisScale scale = data.y.scale;
    Extent extent;
    for (const PlotSeries &series : data.series) {
        for (const PlotPoint &point : series.points) {
            if (showable(point.x, data.x.scale) && showable(point.y, scale))
                extent.add(point.y);
        }
    }
    for (const PlotMarker &marker : data.markers) {
        if (showable(marker.y, scale))
            extent.add(marker.y);
    }
    if (extent.empty())
        return emptyRange(scale);
    const AxisRange range{extent.min, extent.max};
    // A log range gets no margin; it is changed only when its ends are too close together.
    if (scale == AxisScale::Log)
        return widenLog(range);
    // Room above and below, so no point sits on the frame with its label over the title.
    const double margin = (range.max - range.min) * DataMargin;
    // Data from 0 to 100 enters niceRange as -4 to 104. A single value has a margin of 0, so
    // niceRange receives equal ends.
    return niceRange({range.min - margin, range.max + margin}, AutoTickCount);
}

// The order matters. The height depends only on the font and titles, so the y ticks come first;
// their label widths fix the left edge, and only then is there a width to choose x ticks for.
PlotFrame layoutPlot(const QRectF &bounds, const PlotData &data, const QFontMetricsF &metrics) {
    PlotFrame frame;
    frame.bounds = bounds;
    const double line = metrics.height();
    const double pad = line * style::PaddingLines;

    double top = bounds.top() + pad;
    if (!data.title.isEmpty()) {
        frame.titleBox = QRectF(bounds.left(), top, bounds.width(), line * style::TitleScale);
        top = frame.titleBox.bottom() + pad;
    } else {
        top += line / 2; // room for the top tick label
    }
    const bool xTitled = !axisTitle(data.x).isEmpty();
    const bool yTitled = !axisTitle(data.y).isEmpty();
    // From the bottom up this leaves room for padding, the x title if there is one, the row of
    // tick labels and the tick marks. paintGridAndAxes relies on the same distances.
    const double bottom =
        bounds.bottom() - pad - line - style::TickLength - (xTitled ? line + pad : 0);
    // At least one pixel keeps later divisions valid when the bounds are too small for the parts
    // around the area.
    const double height = std::max(1.0, bottom - top);

    const int yCount = static_cast<int>(height / (line * style::TickSpacingLines)) + 1;
    frame.y = axisFrame(data.y, fixedOr(data.y, dataRangeY(data)), yCount);

    // Room for the rotated y title, the widest y label and the tick marks; the half padding is the
    // gap the painter leaves between label and tick.
    const double left = bounds.left() + pad + (yTitled ? line + pad : 0) +
                        widest(frame.y.labels, metrics) + style::TickLength + pad / 2;
    const AxisRange xRange = fixedOr(data.x, dataRangeX(data));
    // The last x label is centred on the right edge of the area: leave half of it.
    double right = bounds.right() - pad - metrics.horizontalAdvance(QStringLiteral("0000 MHz")) / 2;
    double width = std::max(1.0, right - left);
    const double guess = metrics.averageCharWidth() * GuessLabelEms * 2;
    // A first pass, only to obtain realistic labels to measure. With an average character 7 pixels
    // wide the guess is 70, so a width of 700 asks for 11 ticks.
    frame.x = axisFrame(data.x, xRange, static_cast<int>(width / guess) + 1);
    const double labelWidth = widest(frame.x.labels, metrics) + line * style::LabelGapLines;
    // The second pass picks the final ticks from the measured label width. These may have longer
    // labels than the first ones, so the painter still thins them out with labelEvery.
    frame.x = axisFrame(data.x, xRange, static_cast<int>(width / labelWidth) + 1);
    // The placeholder's reserve gives way to half of the real last label. The ticks are not chosen
    // again for the slightly different width.
    if (!frame.x.labels.empty())
        right = bounds.right() - pad - metrics.horizontalAdvance(frame.x.labels.back()) / 2;
    width = std::max(1.0, right - left);

    frame.area = QRectF(left, top, width, height);
    return frame;
}

} // namespace dds::plot
