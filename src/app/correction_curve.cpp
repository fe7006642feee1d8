// SPDX-License-Identifier: MIT
#include "app/correction_curve.h"

#include "control/page_fields.h"
#include "control/refusal.h"
#include "entry/number_text.h"
#include "protocol/report.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace dds;

namespace {

// Stands for a point without a height. NaN compares unequal even to itself, so test for it with
// std::isnan, not ==.
constexpr double Gap = std::numeric_limits<double>::quiet_NaN();
// The x axis a little wider than 10 to 120 MHz, so the end points and their labels sit
// inside the frame; a tick at every field.
constexpr double AxisLowMhz = 5;
constexpr double AxisHighMhz = 125;
constexpr double TickStepMhz = 10;
// The factor is 10, not 20, because the values are powers in microwatts, not amplitudes.
constexpr double DecibelsPerDecade = 10;
const QColor OutOfRangeColor(0xe0, 0x6c, 0x00);

// Checks the form only, not the range, so an out-of-range whole number still gets its place on the
// curve.
std::optional<double> typedValue(const std::string &text) {
    if (const auto value = entry::readWholeNumber(text))
        return static_cast<double>(*value);
    return std::nullopt;
}

// The values the generator would receive, by field; nothing when Set would send nothing.
std::optional<std::array<double, control::CorrectionFieldCount>>
sentValues(const CorrectionTexts &texts) {
    // Runs the page's own Set on the texts, so the marked points follow its rules and are not
    // worked out a second time here.
    control::CorrectionInputs inputs;
    inputs.values = texts;
    const control::CorrectionResult result = control::correctionSet(inputs);
    if (result.error || result.reports.empty())
        return std::nullopt;
    std::array<double, control::CorrectionFieldCount> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Reads the texts in the result, not the typed ones, because Set may have replaced a value
        // by its fallback.
        const auto value = typedValue(result.values[i].text);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    return values;
}

// There are thirteen points, numbered from 0, but twelve fields, so the first field serves points
// 0 and 1. After it the point is one above the field: field 1 is labelled 2 and field 11 is
// labelled 12.
QString pointLabel(int field) {
    if (field == control::correctionFieldOf(0))
        return QStringLiteral("0, 1");
    return QString::number(field + 1);
}

// One line per field, short enough for the window's width.
QString refusalNote(const control::Refusal &refusal, double mhz) {
    // The frequency goes in first, then both strings in a single arg() call. With separate calls,
    // a typed text containing %3 would be taken for a placeholder.
    const QString what = QStringLiteral("%1 MHz: '%2' %3")
                             .arg(mhz)
                             .arg(QString::fromStdString(refusal.typed),
                                  QString::fromLatin1(control::reasonText(refusal.why)));
    // Such a value stops the whole Set, so no fallback is mentioned.
    if (refusal.why == control::RefusalReason::NotAWholeNumber)
        return what + QStringLiteral("; Set stops and sends nothing");
    const QString range = refusal.why == control::RefusalReason::OutOfRange
                              ? QStringLiteral(" (%1)").arg(QString::fromStdString(refusal.range))
                              : QString();
    return what + range +
           QStringLiteral("; Set sends %1")
               .arg(QString::fromStdString(control::limitText(entry::ranges::correction.fallback)));
}

} // namespace

// Reads all texts first, because the decibel scale needs the largest value before a point can be
// placed. It then builds the typed series with its notes and crosses, and last puts the sent
// points in front.
CorrectionCurve correctionCurve(const CorrectionTexts &texts, CurveUnit unit) {
    std::array<std::optional<double>, control::CorrectionFieldCount> typed;
    // Starting at 0 keeps negative values from becoming the reference. If no value is above 0 it
    // stays 0, and every decibel point is a gap.
    double largest = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        typed[i] = typedValue(texts[i]);
        if (typed[i])
            largest = std::max(largest, *typed[i]);
    }
    const bool decibels = unit == CurveUnit::Decibels;
    // With 200 as the largest, 200 gives 0 dB and 100 gives 10 log10(0.5), about -3 dB. Zero and
    // negative values have no logarithm and become gaps.
    const auto shown = [&](double value) {
        if (!decibels)
            return value;
        return value > 0 && largest > 0 ? DecibelsPerDecade * std::log10(value / largest) : Gap;
    };

    CorrectionCurve curve;
    plot::PlotData &data = curve.plot;
    data.title = QStringLiteral("Output power correction");
    data.x.label = QStringLiteral("Frequency");
    data.x.unit = QStringLiteral("MHz");
    data.x.min = AxisLowMhz;
    data.x.max = AxisHighMhz;
    data.x.tickStep = TickStepMhz;
    data.y.label =
        decibels ? QStringLiteral("Relative to the largest") : QStringLiteral("Correction");
    data.y.unit = decibels ? QStringLiteral("dB") : QStringLiteral("\u00b5W");

    plot::PlotSeries series;
    series.name = decibels && largest > 0
                      ? QStringLiteral("As typed, relative to %1 \u00b5W").arg(largest)
                      : QStringLiteral("As typed");
    series.showPoints = true;
    QStringList notes;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int field = static_cast<int>(i);
        const double mhz = correctionFieldMhz(field);
        // A gap is pushed as well, so the series keeps one point per field.
        series.points.push_back({mhz, typed[i] ? shown(*typed[i]) : Gap});
        if (const auto refusal =
                control::refusalOf(texts[i], control::page_fields::correctionValue(field), i)) {
            notes << refusalNote(*refusal, mhz);
            // A text that is no whole number has no height to put a cross at, so it gets only its
            // note.
            if (typed[i]) {
                plot::PlotMarker marker;
                marker.x = mhz;
                marker.y = shown(*typed[i]);
                marker.shape = plot::MarkerShape::Cross;
                marker.color = OutOfRangeColor;
                data.markers.push_back(marker);
            }
        }
    }
    data.series.push_back(series);

    if (const auto sent = sentValues(texts)) {
        // The sent points first: the legend draws its marker entry as the first marker.
        std::vector<plot::PlotMarker> points;
        for (std::size_t i = 0; i < sent->size(); ++i) {
            const int field = static_cast<int>(i);
            plot::PlotMarker marker;
            marker.x = correctionFieldMhz(field);
            // Uses the same reference as the typed curve so that the two can be compared. A
            // fallback larger than every typed value therefore lies above 0 dB.
            marker.y = shown((*sent)[i]);
            marker.label = pointLabel(field);
            points.push_back(marker);
        }
        data.markers.insert(data.markers.begin(), points.begin(), points.end());
        // The legend counts the generator's points, one more than the markers drawn, since the
        // marker labelled "0, 1" stands for two.
        data.markerLegend =
            QStringLiteral("The %1 points sent at Set").arg(protocol::CorrectionPointCount);
    }
    curve.note = notes.join(QLatin1Char('\n'));
    return curve;
}
