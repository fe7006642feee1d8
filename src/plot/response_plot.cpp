// SPDX-License-Identifier: MIT
#include "plot/response_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dds::plot {

namespace {

constexpr double MillihertzPerHertz = 1000;
// Up to this many points each gets a dot: few points read better as points than as a line.
constexpr std::size_t DotsUpTo = 50;
constexpr double Gap = std::numeric_limits<double>::quiet_NaN();

double hertzOf(std::int64_t millihertz) {
    return static_cast<double>(millihertz) / MillihertzPerHertz;
}

} // namespace

PlotData responsePlot(const std::vector<control::PlannedPoint> &plan,
                      const std::vector<response::Measurement> &measured,
                      const ResponsePlotOptions &options) {
    PlotData data;
    data.title = options.title;
    data.x.label = QStringLiteral("Frequency");
    data.x.unit = QStringLiteral("Hz");
    data.x.siPrefix = true;
    data.x.scale = options.logFrequency ? AxisScale::Log : AxisScale::Linear;
    if (!plan.empty()) {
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
    data.y.label =
        referenced ? QStringLiteral("Level (dBm), response (dB)") : QStringLiteral("Level");
    data.y.unit = referenced ? QString() : QStringLiteral("dBm");

    const bool dots = plan.size() <= DotsUpTo;
    PlotSeries level;
    level.name = QStringLiteral("Level (dBm)");
    level.showPoints = dots;
    PlotSeries response;
    response.name = QStringLiteral("Response (dB)");
    response.showPoints = dots;
    for (const response::Measurement &point : measured) {
        const double hertz = hertzOf(point.millihertz);
        level.points.push_back({hertz, std::isfinite(point.levelDbm) ? point.levelDbm : Gap});
        response.points.push_back({hertz, point.responseDb.value_or(Gap)});
    }
    data.series.push_back(std::move(level));
    if (referenced)
        data.series.push_back(std::move(response));
    return data;
}

} // namespace dds::plot
