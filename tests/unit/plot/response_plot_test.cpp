// SPDX-License-Identifier: MIT
// A response's points as a plot: axes, series and the gaps a reading that is not a level
// leaves, for a run that completed and one that ended early.
#include "plot/response_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using dds::control::PlannedPoint;
using dds::plot::AxisScale;
using dds::response::Measurement;

std::vector<PlannedPoint> plan(std::initializer_list<std::int64_t> millihertz) {
    std::vector<PlannedPoint> points;
    for (std::int64_t value : millihertz)
        points.push_back({.millihertz = value, .microwatts = 1000, .dwellMs = 0, .report = {}});
    return points;
}

Measurement measured(std::int64_t millihertz, double levelDbm,
                     std::optional<double> responseDb = std::nullopt) {
    Measurement point;
    point.millihertz = millihertz;
    point.microwatts = 1000;
    point.levelDbm = levelDbm;
    if (responseDb) {
        point.referenceDbm = levelDbm - *responseDb;
        point.responseDb = responseDb;
    }
    return point;
}

// Three of five points of a log plan: the axis spans the plan, so the plot shows where the
// run stopped; the level in dBm, no response series without a reference.
TEST(ResponsePlot, LevelOfARunThatStoppedOnThePlansAxis) {
    const auto points =
        plan({1'000'000'000, 3'162'277'660, 10'000'000'000, 31'622'776'602, 100'000'000'000});
    dds::plot::ResponsePlotOptions logPlan;
    logPlan.logFrequency = true;
    const dds::plot::PlotData data =
        dds::plot::responsePlot(points,
                                {measured(1'000'000'000, -40.5), measured(3'162'277'660, -20.25),
                                 measured(10'000'000'000, -1)},
                                logPlan);
    EXPECT_EQ(data.title, QStringLiteral("Frequency response"));
    EXPECT_EQ(data.x.scale, AxisScale::Log);
    EXPECT_TRUE(data.x.siPrefix);
    EXPECT_EQ(data.x.unit, QStringLiteral("Hz"));
    EXPECT_EQ(data.x.min, 1e6);
    EXPECT_EQ(data.x.max, 1e8);
    EXPECT_EQ(data.y.label, QStringLiteral("Level"));
    EXPECT_EQ(data.y.unit, QStringLiteral("dBm"));
    ASSERT_EQ(data.series.size(), 1u);
    const auto &level = data.series[0].points;
    ASSERT_EQ(level.size(), 3u);
    EXPECT_DOUBLE_EQ(level[1].x, 3'162'277.660);
    EXPECT_EQ(level[1].y, -20.25);
    EXPECT_TRUE(data.series[0].showPoints);
}

// With a reference: the response in dB beside the level; a level that is not finite (a
// detector's "no reading" taken as a level) is a gap, not a point at minus infinity. A list
// plan's frequencies out of order still give the range from the lowest to the highest.
TEST(ResponsePlot, ResponseBesideTheLevelAndGaps) {
    const auto points = plan({50'000'000'000, 2'000'000'000, 150'000'000'000});
    const dds::plot::PlotData data =
        dds::plot::responsePlot(points,
                                {measured(50'000'000'000, -3, -1.5),
                                 measured(2'000'000'000, -std::numeric_limits<double>::infinity()),
                                 measured(150'000'000'000, -30, -28)},
                                {});
    EXPECT_EQ(data.x.scale, AxisScale::Linear);
    EXPECT_EQ(data.x.min, 2e6);
    EXPECT_EQ(data.x.max, 150e6);
    EXPECT_EQ(data.y.label, QStringLiteral("Level (dBm), response (dB)"));
    EXPECT_TRUE(data.y.unit.isEmpty());
    ASSERT_EQ(data.series.size(), 2u);
    EXPECT_EQ(data.series[1].name, QStringLiteral("Response (dB)"));
    EXPECT_TRUE(std::isnan(data.series[0].points[1].y));
    EXPECT_TRUE(std::isnan(data.series[1].points[1].y));
    EXPECT_EQ(data.series[1].points[2].y, -28);
}

// Nothing measured (a detector failing at the first point) and a plan of one frequency.
TEST(ResponsePlot, NothingMeasuredAndOneFrequency) {
    const dds::plot::PlotData empty =
        dds::plot::responsePlot(plan({1'000'000'000, 2'000'000'000}), {}, {});
    ASSERT_EQ(empty.series.size(), 1u);
    EXPECT_TRUE(empty.series[0].points.empty());
    EXPECT_EQ(empty.x.max, 2e6);

    const dds::plot::PlotData single =
        dds::plot::responsePlot(plan({5'000'000'000}), {measured(5'000'000'000, -7)}, {});
    EXPECT_FALSE(single.x.min.has_value());
    EXPECT_FALSE(single.x.max.has_value());
}

} // namespace
