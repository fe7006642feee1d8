// SPDX-License-Identifier: MIT
// A plot drawn into an image: each point lands at the pixel its frame gives, gaps break the
// line, a log axis places decades evenly; the widget reports the data under the pointer.
#include "plot/plot_data.h"
#include "plot/plot_painter.h"
#include "plot/plot_widget.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace dds::plot;

namespace {

// Stands for a missing value; it compares unequal even to itself, so the tests check for it
// through std::isfinite or an empty toPixel result, not with ==.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
const QColor SeriesColor(0, 0xa0, 0);
const QSize ImageSize(480, 320);

// Both axes are pinned to 0..10, so a test can work out where a point belongs without depending on
// automatic ranging. With showPoints false only the connecting line carries SeriesColor, which the
// gap tests need.
PlotData squarePlot(std::vector<PlotPoint> points, bool showPoints = true) {
    PlotData data;
    data.title = QStringLiteral("Test");
    data.x.label = QStringLiteral("x");
    data.x.min = 0;
    data.x.max = 10;
    data.y.label = QStringLiteral("y");
    data.y.unit = QStringLiteral("dB");
    data.y.min = 0;
    data.y.max = 10;
    PlotSeries series;
    series.points = std::move(points);
    series.color = SeriesColor;
    series.showPoints = showPoints;
    data.series.push_back(series);
    return data;
}

// Keeps the image with the frame returned by the same paintPlot call, so toPixel gives positions
// that match this image.
struct Drawn {
    QImage image;
    PlotFrame frame;
};

Drawn draw(const PlotData &data) {
    Drawn drawn{QImage(ImageSize, QImage::Format_ARGB32_Premultiplied), {}};
    // A new QImage has uninitialised pixels; without the fill the colour checks would read garbage
    // wherever the plot paints nothing.
    drawn.image.fill(Qt::white);
    QPainter painter(&drawn.image);
    drawn.frame = paintPlot(painter, QRectF(QPointF(0, 0), QSizeF(ImageSize)), data);
    return drawn;
}

// Sums the red, green and blue differences and ignores alpha, leaving room for antialiasing.
// SeriesColor against (10, 165, 10) gives 10 + 5 + 10 = 25 and matches; against white it gives 255
// + 95 + 255 = 605 and does not.
bool near(QColor a, QColor b) {
    constexpr int Tolerance = 40;
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           Tolerance;
}

// Rounds to the nearest whole pixel. The position must lie inside the image, as pixelColor has no
// valid colour to return beyond it.
QColor pixelAt(const Drawn &drawn, QPointF at) {
    return drawn.image.pixelColor(at.toPoint());
}

} // namespace

class TestPlotRender : public QObject {
    Q_OBJECT

private slots:
    void pointsLandAtTheirPixels() {
        const std::vector<PlotPoint> points{{1, 1}, {5, 8}, {9, 3}};
        const Drawn drawn = draw(squarePlot(points));
        const QRectF area = drawn.frame.area;
        QVERIFY(area.width() > ImageSize.width() / 2);
        QVERIFY(area.height() > ImageSize.height() / 2);
        for (const PlotPoint &point : points) {
            const auto pixel = drawn.frame.toPixel(point.x, point.y);
            // QVERIFY returns from the test on failure, so the dereferences below run only when
            // there is a pixel.
            QVERIFY(pixel);
            // Fractions of the fixed axes, measured from the area's lower left corner.
            QCOMPARE(qRound(pixel->x()), qRound(area.left() + point.x / 10 * area.width()));
            // Pixel y grows downwards, hence the subtraction from the bottom: y = 8 sits 0.8 of
            // the height above it.
            QCOMPARE(qRound(pixel->y()), qRound(area.bottom() - point.y / 10 * area.height()));
            QVERIFY2(near(pixelAt(drawn, *pixel), SeriesColor),
                     qPrintable(pixelAt(drawn, *pixel).name()));
        }
        // Far from any point and line.
        const auto empty = drawn.frame.toPixel(1, 9);
        QVERIFY(!near(pixelAt(drawn, *empty), SeriesColor));
    }

    void aGapBreaksTheLine() {
        // On linear axes the mean of the two end pixels is the pixel of (5, 5), which the straight
        // line from (2, 2) to (8, 8) crosses.
        const auto midpoint = [](const Drawn &drawn) {
            return (*drawn.frame.toPixel(2, 2) + *drawn.frame.toPixel(8, 8)) / 2;
        };
        const Drawn joined = draw(squarePlot({{2, 2}, {8, 8}}, false));
        // Shows that the unbroken line does colour the midpoint; otherwise the negative checks
        // below could pass with no line drawn at all.
        QVERIFY(near(pixelAt(joined, midpoint(joined)), SeriesColor));

        // A point is a gap if either coordinate is not finite: NaN in y, NaN in x, and an infinite
        // y.
        for (const PlotPoint gap : {PlotPoint{5, NaN}, PlotPoint{NaN, 5},
                                    PlotPoint{5, std::numeric_limits<double>::infinity()}}) {
            const Drawn broken = draw(squarePlot({{2, 2}, gap, {8, 8}}, false));
            QVERIFY(!near(pixelAt(broken, midpoint(broken)), SeriesColor));
        }
    }

    // A reading far beyond a fixed range: the line leaves the area towards it.
    void aWildValueLeavesTheArea() {
        const Drawn drawn = draw(squarePlot({{1, 1}, {2, 1e300}}, false));
        const auto far = drawn.frame.toPixel(2, 1e300);
        QVERIFY(far && std::isfinite(far->y()) && far->y() < drawn.frame.area.top());
        // The line climbs so steeply that at y = 5 its x is still practically 1, so it must pass
        // through this pixel.
        QVERIFY(near(pixelAt(drawn, *drawn.frame.toPixel(1, 5)), SeriesColor));
    }

    void nothingToShowStillDrawsAxes() {
        // Neither point can be drawn, though the second has a usable x. With the four limits reset
        // below, the ranges must come out finite without a complete point to derive them from.
        PlotData data = squarePlot({{NaN, NaN}, {1, NaN}});
        data.x.min.reset();
        data.x.max.reset();
        data.y.min.reset();
        data.y.max.reset();
        const Drawn drawn = draw(data);
        QVERIFY(std::isfinite(drawn.frame.x.range.min) && std::isfinite(drawn.frame.x.range.max));
        QVERIFY(std::isfinite(drawn.frame.y.range.min) && std::isfinite(drawn.frame.y.range.max));
        for (const QString &label : drawn.frame.y.labels)
            QVERIFY2(!label.contains(QLatin1String("nan")), qPrintable(label));
        QVERIFY(!drawn.frame.toPixel(1, NaN));
    }

    void logAxisSpacesDecadesEvenly() {
        PlotData data;
        data.x.label = QStringLiteral("Frequency");
        data.x.unit = QStringLiteral("Hz");
        data.x.scale = AxisScale::Log;
        data.x.siPrefix = true;
        data.x.min = 1e5;
        data.x.max = 1e7;
        data.series.resize(1);
        data.series[0].points = {{1e5, 0}, {1e6, 1}, {1e7, 0}};
        const Drawn drawn = draw(data);
        // On the log axis 1e6 lies at (6 - 5) / (7 - 5) = 0.5 of the width; a linear axis would
        // put it at about 0.09.
        const double centre = drawn.frame.toPixel(1e6, 0)->x();
        QCOMPARE(qRound(centre), qRound(drawn.frame.area.center().x()));
        QVERIFY(drawn.frame.x.labels.size() >= 3);
        QVERIFY(drawn.frame.x.labels.front() == QStringLiteral("100 kHz"));
        QVERIFY(drawn.frame.x.labels.back() == QStringLiteral("10 MHz"));
        // Zero and below have no place on a log axis.
        QVERIFY(!drawn.frame.toPixel(0, 0));
        QVERIFY(!drawn.frame.toPixel(-1, 0));
    }

    void markersAndCursorAreDrawn() {
        // The series has no points, so nothing of it can be mistaken for the marker or the cursor.
        PlotData data = squarePlot({});
        const QColor markerColor(0xff, 0, 0xff);
        PlotMarker marker;
        marker.x = 3;
        marker.y = 3;
        marker.shape = MarkerShape::Square;
        marker.color = markerColor;
        data.markers.push_back(marker);
        data.cursor = PlotCursor{7, QStringLiteral("here")};
        const Drawn drawn = draw(data);
        // The square's outline, drawn antialiased: magenta-ish pixels around the point.
        const QPoint at = drawn.frame.toPixel(3, 3)->toPoint();
        int outline = 0;
        for (int dy = -7; dy <= 7; ++dy)
            for (int dx = -7; dx <= 7; ++dx) {
                const QColor c = drawn.image.pixelColor(at + QPoint(dx, dy));
                // Each matching pixel adds 1. White fails on its green of 255, while magenta
                // blended half and half with white has green near 128 and still counts.
                outline += c.red() > 180 && c.blue() > 180 && c.green() < 160;
            }
        QVERIFY(outline >= 8);
        // The dashed cursor: grey pixels down the line at x = 7.
        const QPointF top = *drawn.frame.toPixel(7, 10);
        const QPointF bottom = *drawn.frame.toPixel(7, 0);
        int grey = 0;
        // Leaves out 20 rows at the top and 5 at the bottom, so whatever is drawn at the ends of
        // the cursor line is not counted.
        for (int y = qRound(top.y()) + 20; y < qRound(bottom.y()) - 5; ++y) {
            bool dark = false;
            // Looks a pixel to either side, since x = 7 may fall between columns: 336.4 scans 335
            // to 338. A row counts once however many of its pixels are dark.
            for (int x = qFloor(top.x()) - 1; x <= qCeil(top.x()) + 1; ++x)
                dark = dark || drawn.image.pixelColor(x, y).lightness() < 0x90;
            grey += dark;
        }
        // The gaps between dashes stay light, so only over a quarter of the full height is
        // required.
        QVERIFY(grey > (bottom.y() - top.y()) / 4);
    }

    void widgetReportsTheDataUnderThePointer() {
        PlotWidget widget;
        widget.resize(ImageSize);
        widget.setData(squarePlot({{1, 1}, {9, 9}}));
        QSignalSpy moved(&widget, &PlotWidget::pointerMoved);
        QSignalSpy left(&widget, &PlotWidget::pointerLeft);
        QSignalSpy pressed(&widget, &PlotWidget::pointerPressed);
        // Taken after resize and setData, since the pixel positions depend on both the size and
        // the axes.
        const PlotFrame frame = widget.frame();
        const QPointF at = *frame.toPixel(4, 6);

        const auto send = [&](QEvent::Type type, QPointF position) {
            // A move carries no held buttons, so the widget sees hovering and not a drag.
            QMouseEvent event(type, position, widget.mapToGlobal(position), Qt::LeftButton,
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&widget, &event);
        };
        send(QEvent::MouseMove, at);
        QCOMPARE(moved.count(), 1);
        // The first index picks the emission, the second its argument: x, then y, in data units.
        QVERIFY(std::abs(moved.at(0).at(0).toDouble() - 4) < 0.05);
        QVERIFY(std::abs(moved.at(0).at(1).toDouble() - 6) < 0.05);
        send(QEvent::MouseButtonPress, at);
        QCOMPARE(pressed.count(), 1);
        // Over the axis labels, outside the area: the pointer has left the plot.
        send(QEvent::MouseMove, QPointF(2, 2));
        QCOMPARE(left.count(), 1);
        QCOMPARE(moved.count(), 1);
        // A second move outside must not emit pointerLeft again; it is reported on the crossing,
        // not for each move.
        send(QEvent::MouseMove, QPointF(1, 1));
        QCOMPARE(left.count(), 1);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPlotRender)
#include "tst_plot_render.moc"
