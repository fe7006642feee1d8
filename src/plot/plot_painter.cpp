// SPDX-License-Identifier: MIT
#include "plot/plot_painter.h"

#include "plot/plot_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstddef>
#include <limits>

namespace dds::plot {

namespace {

// A font set in points or in pixels, either way `scale` times the size.
QFont scaledFont(QFont font, double scale) {
    // pixelSize() is -1 for a font set in points. Pixel sizes are whole numbers, so the product is
    // cut down: 13 at a scale of 0.9 gives 11. Qt does not accept a size below 1.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * scale)));
    else
        font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

// Every k-th label of an axis along x, so neighbouring labels never overlap.
int labelEvery(const PlotFrame &frame, const QFontMetricsF &metrics) {
    const auto &ticks = frame.x.ticks.values;
    // With no ticks or one there is nothing to overlap. The result must be at least 1, because the
    // caller uses it as a divisor.
    if (ticks.size() < 2)
        return 1;
    const double gap = metrics.height() / 2;
    for (int every = 1; every < static_cast<int>(ticks.size()); ++every) {
        bool fits = true;
        for (std::size_t i = every; i < ticks.size() && fits; i += every) {
            // Only the x of the pixel matters here; the lower end of the y range serves as a y
            // value the axis can place.
            const auto a = frame.toPixel(ticks[i - every], frame.y.range.min);
            const auto b = frame.toPixel(ticks[i], frame.y.range.min);
            if (!a || !b)
                continue;
            // Labels are centred on their ticks, so two neighbours need half of each width plus
            // the gap. With labels 40 wide and a gap of 8 that is 48: ticks 30 pixels apart fail
            // at every 1 and fit at every 2, being 60 apart.
            const double needed = (metrics.horizontalAdvance(frame.x.labels[i - every]) +
                                   metrics.horizontalAdvance(frame.x.labels[i])) /
                                      2 +
                                  gap;
            fits = b->x() - a->x() >= needed;
        }
        if (fits)
            return every;
    }
    // No spacing fits, so only the label of the first tick remains.
    return static_cast<int>(ticks.size());
}

// The grid is drawn first so that the frame, tick marks and labels lie over it. The font must
// still be the one layoutPlot measured, or the text will not fit the room kept for it.
void paintGridAndAxes(QPainter &painter, const PlotFrame &frame) {
    const QFontMetricsF metrics(painter.font(), painter.device());
    const QRectF &area = frame.area;
    // A pen of width 0 is cosmetic: it stays one pixel wide whatever the painter's transformation.
    painter.setPen(QPen(style::Grid, 0));
    for (const double value : frame.x.ticks.values) {
        if (const auto at = frame.x.fraction(value))
            painter.drawLine(QPointF(area.left() + *at * area.width(), area.top()),
                             QPointF(area.left() + *at * area.width(), area.bottom()));
    }
    for (const double value : frame.y.ticks.values) {
        if (const auto at = frame.y.fraction(value))
            painter.drawLine(QPointF(area.left(), area.bottom() - *at * area.height()),
                             QPointF(area.right(), area.bottom() - *at * area.height()));
    }

    painter.setPen(QPen(style::Frame, 0));
    painter.drawRect(area);
    painter.setPen(style::Text);
    const double line = metrics.height();
    const int every = labelEvery(frame, metrics);
    for (std::size_t i = 0; i < frame.x.ticks.values.size(); ++i) {
        const auto at = frame.x.fraction(frame.x.ticks.values[i]);
        if (!at)
            continue;
        const double px = area.left() + *at * area.width();
        // The tick mark is drawn before the label test, so ticks whose label is left out keep
        // their mark.
        painter.drawLine(QPointF(px, area.bottom()),
                         QPointF(px, area.bottom() + style::TickLength));
        if (i % every != 0)
            continue;
        // The box is twice the text's width and centred on the tick, which leaves slack so that
        // rounding in the text width does not clip it.
        const double width = metrics.horizontalAdvance(frame.x.labels[i]);
        painter.drawText(QRectF(px - width, area.bottom() + style::TickLength, width * 2, line),
                         Qt::AlignHCenter | Qt::AlignTop, frame.x.labels[i]);
    }
    for (std::size_t i = 0; i < frame.y.ticks.values.size(); ++i) {
        const auto at = frame.y.fraction(frame.y.ticks.values[i]);
        if (!at)
            continue;
        const double py = area.bottom() - *at * area.height();
        painter.drawLine(QPointF(area.left() - style::TickLength, py), QPointF(area.left(), py));
        // Must match the half padding that layoutPlot adds beside the y labels; a larger gap here
        // would push the widest label towards the title.
        const double right = area.left() - style::TickLength - line * style::PaddingLines / 2;
        painter.drawText(
            QRectF(frame.bounds.left(), py - line, right - frame.bounds.left(), line * 2),
            Qt::AlignRight | Qt::AlignVCenter, frame.y.labels[i]);
    }

    const double pad = line * style::PaddingLines;
    if (!frame.x.title.isEmpty())
        painter.drawText(
            QRectF(area.left(), frame.bounds.bottom() - pad - line, area.width(), line),
            Qt::AlignCenter, frame.x.title);
    if (!frame.y.title.isEmpty()) {
        painter.save();
        // After the turn by -90 degrees, the painter's x runs up the page and its y runs to the
        // right. The box is therefore as long as the area is high, centred on its middle, and
        // takes one line of width from the left padding inwards.
        painter.translate(frame.bounds.left() + pad, area.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-area.height() / 2, 0, area.height(), line), Qt::AlignCenter,
                         frame.y.title);
        painter.restore();
    }
}

// Bold is set between save and restore, so the later stages still draw with the font that was laid
// out.
void paintTitle(QPainter &painter, const PlotFrame &frame, const QString &title) {
    if (title.isEmpty())
        return;
    painter.save();
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(style::Text);
    painter.drawText(frame.titleBox, Qt::AlignCenter, title);
    painter.restore();
}

// The series' line as one path, broken at each point the axes cannot show.
QPainterPath seriesPath(const PlotFrame &frame, const PlotSeries &series) {
    QPainterPath path;
    // False at the start and after a gap, which makes the next point a moveTo. Points a, b, gap,
    // c, d give two separate strokes; a lone point between two gaps adds no line and shows only if
    // the series draws its points.
    bool drawing = false;
    for (const PlotPoint &point : series.points) {
        const auto pixel = frame.toPixel(point.x, point.y);
        if (!pixel) {
            drawing = false;
            continue;
        }
        if (drawing)
            path.lineTo(*pixel);
        else
            path.moveTo(*pixel);
        drawing = true;
    }
    return path;
}

void paintSeries(QPainter &painter, const PlotFrame &frame, const PlotData &data) {
    painter.save();
    // The clip cuts off lines running to points beyond the area. It reaches a marker radius past
    // the edge so that strokes and dots on the edge are not cut right there.
    painter.setClipRect(frame.area.adjusted(-style::MarkerRadius, -style::MarkerRadius,
                                            style::MarkerRadius, style::MarkerRadius));
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < data.series.size(); ++i) {
        const PlotSeries &series = data.series[i];
        // The index in data.series goes along with the series' own colour, and paintLegend passes
        // the same index, so line and legend sample agree.
        const QColor color = style::seriesColor(series.color, i);
        painter.setPen(QPen(color, style::LineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Needed on each pass: a previous series with points leaves its fill brush set, and
        // drawPath would fill the line's shape with it.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(seriesPath(frame, series));
        if (!series.showPoints)
            continue;
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        // Dots come after the line so they lie on top of it. Points the axes cannot show are
        // skipped, as in the path.
        for (const PlotPoint &point : series.points) {
            if (const auto pixel = frame.toPixel(point.x, point.y))
                painter.drawEllipse(*pixel, style::PointRadius, style::PointRadius);
        }
    }
    painter.restore();
}

// Leaves its pen and brush set on the painter, so callers wrap it in save and restore. It is used
// for markers in the plot and for the sample in the legend.
void paintMarker(QPainter &painter, QPointF at, const PlotMarker &marker) {
    const QColor color = marker.color.isValid() ? marker.color : style::Marker;
    const double r = style::MarkerRadius;
    painter.setPen(QPen(color, style::LineWidth / 1.5));
    painter.setBrush(Qt::NoBrush);
    switch (marker.shape) {
    case MarkerShape::Circle:
        painter.drawEllipse(at, r, r);
        break;
    case MarkerShape::Square:
        painter.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
        break;
    case MarkerShape::Cross:
        painter.drawLine(at + QPointF(-r, -r), at + QPointF(r, r));
        painter.drawLine(at + QPointF(-r, r), at + QPointF(r, -r));
        break;
    }
    if (marker.label.isEmpty())
        return;
    // Measured here because paintMarkers has made the font smaller than the one used for the
    // layout.
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double width = metrics.horizontalAdvance(marker.label);
    painter.setPen(color);
    // The label's box ends one pixel above the shape's top and is twice the text's width, centred
    // on the marker.
    painter.drawText(
        QRectF(at.x() - width, at.y() - r - metrics.height() - 1, width * 2, metrics.height()),
        Qt::AlignHCenter | Qt::AlignBottom, marker.label);
}

void paintMarkers(QPainter &painter, const PlotFrame &frame, const PlotData &data) {
    if (data.markers.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(scaledFont(painter.font(), style::MarkerLabelScale));
    // Clipping to the bounds, not the area, lets the label of a marker near the top edge reach
    // above the frame.
    painter.setClipRect(frame.bounds);
    for (const PlotMarker &marker : data.markers) {
        const auto pixel = frame.toPixel(marker.x, marker.y);
        // toPixel also returns pixels outside the area, so markers out of range are dropped here.
        // The extra pixel on each side keeps one that rounding has put just past the edge.
        if (pixel && frame.area.adjusted(-1, -1, 1, 1).contains(*pixel))
            paintMarker(painter, *pixel, marker);
    }
    painter.restore();
}

void paintCursor(QPainter &painter, const PlotFrame &frame, const PlotData &data) {
    if (!data.cursor)
        return;
    const auto at = frame.x.fraction(data.cursor->x);
    // With fixed limits the cursor can lie outside the range; it is then left out rather than
    // drawn over the axis labels.
    if (!at || *at < 0 || *at > 1)
        return;
    const double px = frame.area.left() + *at * frame.area.width();
    painter.save();
    painter.setPen(QPen(style::Cursor, 1, Qt::DashLine));
    painter.drawLine(QPointF(px, frame.area.top()), QPointF(px, frame.area.bottom()));
    if (!data.cursor->label.isEmpty()) {
        const QFontMetricsF metrics(painter.font(), painter.device());
        // Half a line of extra width gives the centred label some space on both sides, so it does
        // not touch the line.
        const double width = metrics.horizontalAdvance(data.cursor->label) + metrics.height() / 2;
        // Right of the line, or left of it where the area ends.
        const double left = px + width > frame.area.right() ? px - width : px + 2;
        painter.setPen(style::Text);
        painter.drawText(QRectF(left, frame.area.top() + 2, width, metrics.height()),
                         Qt::AlignCenter, data.cursor->label);
    }
    painter.restore();
}

// How many drawn points, markers and marker labels a rectangle would hide.
int hiddenBy(const QRectF &box, const PlotFrame &frame, const PlotData &data, double line) {
    const double r = style::MarkerRadius;
    int hidden = 0;
    for (const PlotSeries &series : data.series)
        for (const PlotPoint &point : series.points)
            if (const auto pixel = frame.toPixel(point.x, point.y))
                hidden += box.intersects(QRectF(*pixel - QPointF(r, r), QSizeF(2 * r, 2 * r)));
    for (const PlotMarker &marker : data.markers) {
        const auto pixel = frame.toPixel(marker.x, marker.y);
        if (!pixel)
            continue;
        // The label's true width is not measured; one line height on either side stands for it.
        // With r 5 and a line of 16, a labelled marker counts as a box 42 wide and 26 high.
        const double above = marker.label.isEmpty() ? r : r + line;
        hidden += box.intersects(
            QRectF(pixel->x() - r - line, pixel->y() - above, 2 * (r + line), above + r));
    }
    return hidden;
}

// The legend in the corner of the area where it hides the fewest points: top right unless
// the data is there.
QRectF legendBox(const PlotFrame &frame, const PlotData &data, QSizeF size, double pad) {
    const QRectF &area = frame.area;
    const double left = area.left() + pad;
    const double right = area.right() - pad - size.width();
    const double top = area.top() + pad;
    const double bottom = area.bottom() - pad - size.height();
    QRectF best;
    // Starting at the largest int means the first corner is accepted whatever it hides, so a real
    // box is returned.
    int fewest = std::numeric_limits<int>::max();
    // The order of the corners settles ties, because only a strictly smaller count replaces the
    // best so far. Counts of 3, 0, 0 and 5 choose the top left.
    for (const QPointF corner :
         {QPointF(right, top), QPointF(left, top), QPointF(right, bottom), QPointF(left, bottom)}) {
        const QRectF box(corner, size);
        // The caller's padding is the line height times PaddingLines, so this division gives the
        // line height back. Both sides must keep using that factor.
        const int hidden = hiddenBy(box, frame, data, pad / style::PaddingLines);
        if (hidden < fewest) {
            fewest = hidden;
            best = box;
        }
    }
    return best;
}

void paintLegend(QPainter &painter, const PlotFrame &frame, const PlotData &data) {
    // Holds indices into data.series, since unnamed series are skipped and the row number alone
    // would give the wrong colour.
    std::vector<std::size_t> named;
    for (std::size_t i = 0; i < data.series.size(); ++i) {
        if (!data.series[i].name.isEmpty())
            named.push_back(i);
    }
    // The marker row needs both a legend text and at least one marker, which also makes the
    // front() call further down valid.
    const bool markerRow = !data.markerLegend.isEmpty() && !data.markers.empty();
    const std::size_t rows = named.size() + (markerRow ? 1 : 0);
    if (rows == 0)
        return;
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double line = metrics.height();
    const double sample = line * style::LegendSampleLines;
    const double pad = line * style::PaddingLines;
    double width = markerRow ? metrics.horizontalAdvance(data.markerLegend) : 0;
    for (const std::size_t i : named)
        width = std::max(width, metrics.horizontalAdvance(data.series[i].name));
    // Three paddings across: before the sample, between sample and text, and after the text. The
    // rows are one line high each, with padding above and below.
    const QRectF box = legendBox(
        frame, data, QSizeF(pad * 3 + sample + width, pad * 2 + line * static_cast<double>(rows)),
        pad);
    painter.save();
    painter.setPen(QPen(style::Grid, 0));
    painter.setBrush(style::LegendBackground);
    painter.drawRect(box);
    painter.setRenderHint(QPainter::Antialiasing);
    // The middle of a row: with a line of 16 and padding of 8, row 0 is centred 16 below the box's
    // top and row 1 is 32 below.
    const auto rowY = [&](std::size_t row) { return box.top() + pad + line * (row + 0.5); };
    const auto text = [&](std::size_t row, const QString &name) {
        painter.setPen(style::Text);
        painter.drawText(
            QRectF(box.left() + pad * 2 + sample, rowY(row) - line / 2, width + pad, line),
            Qt::AlignLeft | Qt::AlignVCenter, name);
    };
    for (std::size_t row = 0; row < named.size(); ++row) {
        const PlotSeries &series = data.series[named[row]];
        const QColor color = style::seriesColor(series.color, named[row]);
        const double y = rowY(row);
        painter.setPen(QPen(color, style::LineWidth));
        painter.drawLine(QPointF(box.left() + pad, y), QPointF(box.left() + pad + sample, y));
        if (series.showPoints) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(QPointF(box.left() + pad + sample / 2, y), style::PointRadius,
                                style::PointRadius);
        }
        text(row, series.name);
    }
    if (markerRow) {
        // The first marker stands for them all in shape and colour. It is copied so that clearing
        // the label, which would otherwise be drawn above the sample, leaves the plot's data
        // alone.
        PlotMarker sampleMarker = data.markers.front();
        sampleMarker.label.clear();
        // Rows count from zero, so named.size() is the row just after the last named series.
        paintMarker(painter, QPointF(box.left() + pad + sample / 2, rowY(named.size())),
                    sampleMarker);
        text(named.size(), data.markerLegend);
    }
    painter.restore();
}

} // namespace

PlotFrame paintPlot(QPainter &painter, const QRectF &bounds, const PlotData &data) {
    // The metrics are taken for this painter's device, so text measured for the layout has the
    // size it will be drawn at. The caller must set the font beforehand.
    const PlotFrame frame =
        layoutPlot(bounds, data, QFontMetricsF(painter.font(), painter.device()));
    // The order of the calls is the stacking order: the cursor lies over the series, markers over
    // the cursor, and the legend covers whatever is beneath it. Stages that change the font or
    // clip restore them, so the next one starts from the laid-out font.
    painter.save();
    painter.fillRect(bounds, style::Background);
    paintGridAndAxes(painter, frame);
    paintTitle(painter, frame, data.title);
    paintSeries(painter, frame, data);
    paintCursor(painter, frame, data);
    paintMarkers(painter, frame, data);
    paintLegend(painter, frame, data);
    painter.restore();
    return frame;
}

} // namespace dds::plot
