// SPDX-License-Identifier: MIT
#include "plot/response_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dds::plot {

namespace {

// Turns a sweep plan and the points measured so far into a PlotData with axes, one or two series
// and, if asked for, a marked point. The plan sets the frequency range and has a say in whether
// dots are drawn; the curves come from the measurements. All three candidate series get one entry
// per measurement, gaps included, so an index into the measurements also fits each series, which
// the marked point relies on. The chosen view then decides which of them move into the result.
constexpr double MillihertzPerHertz = 1000;
// Up to this many points each gets a dot: few points read better as points than as a line,
// and the first ones of a run show at all.
constexpr std::size_t DotsUpTo = 60;
// Stands for a missing value while its point keeps its place in the series. Test for it with
// isfinite, since NaN is not equal even to itself.
constexpr double Gap = std::numeric_limits<double>::quiet_NaN();
const QColor LevelColor(0x1f, 0x5f, 0xbf);
const QColor ReferenceColor(0x90, 0x90, 0x90);
const QColor ResponseColor(0xc0, 0x39, 0x2b);

double hertzOf(std::int64_t millihertz) {
    return static_cast<double>(millihertz) / MillihertzPerHertz;
}

double finiteOrGap(double value) {
    return std::isfinite(value) ? value : Gap;
}

PlotSeries series(QString name, QColor color, bool dots) {
    PlotSeries made;
    made.name = std::move(name);
    made.color = color;
    made.showPoints = dots;
    return made;
}

} // namespace

PlotData responsePlot(const std::vector<control::PlannedPoint> &plan,
                      const std::vector<response::Measurement> &measured,
                      const ResponsePlotOptions &options) {
    PlotData data;
    // At most two series, and the marked one is pointed at while the second goes in.
    data.series.reserve(2);
    data.x.label = QStringLiteral("Frequency");
    data.x.unit = QStringLiteral("Hz");
    data.x.siPrefix = true;
    data.x.scale = options.logFrequency ? AxisScale::Log : AxisScale::Linear;
    if (!plan.empty()) {
        // The plan may run in any order: one going from 2 MHz down to 1 MHz still gives a minimum
        // of 1000000 Hz and a maximum of 2000000 Hz.
        const auto [low, high] =
            std::minmax_element(plan.begin(), plan.end(), [](const auto &a, const auto &b) {
                return a.millihertz < b.millihertz;
            });
        // A plan of one frequency leaves the range to the data, which widens a single value.
        if (low->millihertz < high->millihertz) {
            data.x.min = hertzOf(low->millihertz);
            data.x.max = hertzOf(high->millihertz);
        }
    }

    const bool referenced = std::any_of(measured.begin(), measured.end(), [](const auto &point) {
        return point.responseDb.has_value();
    });
    // Counting the plan as well keeps the choice steady while a run fills up: a plan of 61 points
    // has no dots from its first measurement on, one of 60 keeps them to its end.
    const bool dots = std::max(plan.size(), measured.size()) <= DotsUpTo;
    PlotSeries level = series(QStringLiteral("Level"), LevelColor, dots);
    PlotSeries reference = series(QStringLiteral("Reference"), ReferenceColor, false);
    PlotSeries response =
        series(QStringLiteral("Response (level less reference)"), ResponseColor, dots);
    for (const response::Measurement &point : measured) {
        const double hertz = hertzOf(point.millihertz);
        level.points.push_back({hertz, finiteOrGap(point.levelDbm)});
        reference.points.push_back({hertz, point.referenceDbm.value_or(Gap)});
        response.points.push_back({hertz, point.responseDb.value_or(Gap)});
    }

    // The series the marked point is marked on.
    const PlotSeries *markedOn = &level;
    switch (options.shown) {
    case ResponseShown::Level:
        data.title = QStringLiteral("Level at the detector");
        data.y.label = QStringLiteral("Level");
        data.y.unit = QStringLiteral("dBm");
        if (std::any_of(measured.begin(), measured.end(),
                        [](const auto &point) { return point.referenceDbm.has_value(); }))
            data.series.push_back(std::move(reference));
        // Goes in after any reference, so back() is the level in both cases. The pointer must be
        // taken again because the local series has been moved from.
        data.series.push_back(std::move(level));
        markedOn = &data.series.back();
        break;
    case ResponseShown::Response:
        data.title = QStringLiteral("Frequency response");
        data.y.label = QStringLiteral("Response");
        data.y.unit = QStringLiteral("dB");
        data.series.push_back(std::move(response));
        markedOn = &data.series.back();
        break;
    case ResponseShown::LevelAndResponse:
        data.title = QStringLiteral("Frequency response");
        // With both curves the axis carries dBm and dB at once, so the units go into the label and
        // the unit itself stays empty.
        data.y.label =
            referenced ? QStringLiteral("Level (dBm), response (dB)") : QStringLiteral("Level");
        data.y.unit = referenced ? QString() : QStringLiteral("dBm");
        level.name = QStringLiteral("Level (dBm)");
        response.name = QStringLiteral("Response (dB)");
        data.series.push_back(std::move(level));
        // Taken before the response goes in, so the mark sits on the level even when both curves
        // are shown.
        markedOn = &data.series.back();
        if (referenced)
            data.series.push_back(std::move(response));
        break;
    }
    if (!options.title.isEmpty())
        data.title = options.title;

    // An index past the measured points, say one kept from a longer run, marks nothing.
    if (options.marked && *options.marked < markedOn->points.size()) {
        const PlotPoint point = markedOn->points[*options.marked];
        // A gap has no height to put a marker at, but the cursor below still shows its frequency.
        if (std::isfinite(point.y)) {
            PlotMarker marker;
            marker.x = point.x;
            marker.y = point.y;
            data.markers.push_back(marker);
        }
        data.cursor = PlotCursor{point.x, {}};
    }
    return data;
}

} // namespace dds::plot
