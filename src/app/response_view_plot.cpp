// SPDX-License-Identifier: MIT
#include "app/response_view_plot.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace dds;

namespace {

// Builds the plot of a run from its measured points and the view's options, and answers which
// point lies under a frequency and how it reads as text. responseViewPlot() sets up the axes,
// fills the series and then adds the mark for the chosen point. That mark is an index into the
// same list of points, the kind of index nearestPoint() returns. Frequencies are held in
// millihertz and converted to hertz on the way into the plot.
constexpr double HertzPerMillihertz = 1e-3;
constexpr double HertzPerMegahertz = 1e6;
constexpr double Gap = std::numeric_limits<double>::quiet_NaN();
// The frequency in the readout: to the hertz at most, no trailing zeros.
constexpr int MegahertzDecimals = 6;
const QColor LevelColor(0x1f, 0x5f, 0xbf);
const QColor ReferenceColor(0x90, 0x90, 0x90);
const QColor ResponseColor(0xc0, 0x39, 0x2b);

double hertzOf(const response::Measurement &point) {
    return static_cast<double>(point.millihertz) * HertzPerMillihertz;
}

// A point without a reference has no response and yields NaN, so the series keeps one entry per
// point.
double shownValue(const response::Measurement &point, ResponseQuantity shown) {
    if (shown == ResponseQuantity::Level)
        return point.levelDbm;
    return point.responseDb.value_or(Gap);
}

QString decibels(double value) {
    return QString::fromStdString(response::decibelText(value));
}

} // namespace

plot::PlotData responseViewPlot(const std::vector<response::Measurement> &points,
                                const ResponseViewOptions &options) {
    const bool response = options.shown == ResponseQuantity::Response;
    plot::PlotData data;
    data.title =
        response ? QStringLiteral("Frequency response") : QStringLiteral("Level at the detector");
    data.x.label = QStringLiteral("Frequency");
    data.x.unit = QStringLiteral("Hz");
    data.x.siPrefix = true;
    data.x.scale = options.log ? plot::AxisScale::Log : plot::AxisScale::Linear;
    // Limits are set only for a range that runs upwards; otherwise the axis keeps the limits
    // PlotData starts with.
    if (options.startHz < options.stopHz) {
        data.x.min = options.startHz;
        data.x.max = options.stopHz;
    }
    data.y.label = response ? QStringLiteral("Response") : QStringLiteral("Level");
    data.y.unit = response ? QStringLiteral("dB") : QStringLiteral("dBm");

    plot::PlotSeries shown;
    shown.name =
        response ? QStringLiteral("Response (level less reference)") : QStringLiteral("Level");
    shown.color = response ? ResponseColor : LevelColor;
    // Dots while there are few points, so the first ones of a run show at all.
    constexpr std::size_t DottedUpTo = 60;
    shown.showPoints = points.size() <= DottedUpTo;
    plot::PlotSeries reference;
    reference.name = QStringLiteral("Reference");
    reference.color = ReferenceColor;
    bool hasReference = false;
    // The reference series is filled alongside the shown one, with NaN where a point has none, and
    // whether any point had one is noted for the choice below.
    for (const response::Measurement &point : points) {
        shown.points.push_back({hertzOf(point), shownValue(point, options.shown)});
        reference.points.push_back({hertzOf(point), point.referenceDbm.value_or(Gap)});
        hasReference = hasReference || point.referenceDbm.has_value();
    }
    // The reference is a level in dBm, so it is left out when the axis shows the response in dB.
    // When present it comes first in the list, ahead of the measured level.
    if (!response && hasReference)
        data.series.push_back(std::move(reference));
    data.series.push_back(std::move(shown));

    // An index beyond the list is ignored, so a mark left from a longer run does no harm.
    if (options.marked && *options.marked < points.size()) {
        const response::Measurement &point = points[*options.marked];
        const double value = shownValue(point, options.shown);
        // A point without a value gets no marker, but the cursor below still shows its frequency.
        if (std::isfinite(value)) {
            plot::PlotMarker marker;
            marker.x = hertzOf(point);
            marker.y = value;
            data.markers.push_back(marker);
        }
        data.cursor = plot::PlotCursor{hertzOf(point), {}};
    }
    return data;
}

std::optional<std::size_t> nearestPoint(const std::vector<response::Measurement> &points,
                                        double hertz, bool log) {
    // The logarithm needs a frequency above zero, so zero and below find no point on a log axis.
    if (!std::isfinite(hertz) || (log && hertz <= 0))
        return std::nullopt;
    const auto position = [log](double value) { return log ? std::log(value) : value; };
    std::optional<std::size_t> nearest;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // On a log axis the difference of logarithms is a ratio: from 20 MHz, 10 and 40 MHz are
        // equally far, and the strict test below then keeps the one that comes first.
        const double distance = std::abs(position(hertzOf(points[i])) - position(hertz));
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

QString readoutText(const response::Measurement &point) {
    QString text =
        QStringLiteral("%1 MHz   %2 dBm")
            .arg(QString::number(hertzOf(point) / HertzPerMegahertz, 'f', MegahertzDecimals)
                     .remove(QRegularExpression(QStringLiteral("\\.?0+$"))),
                 decibels(point.levelDbm));
    if (point.spreadDb > 0)
        text += QStringLiteral(" (spread %1 dB)").arg(decibels(point.spreadDb));
    if (point.responseDb)
        text += QStringLiteral("   response %1 dB").arg(decibels(*point.responseDb));
    return text;
}
