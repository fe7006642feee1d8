// SPDX-License-Identifier: MIT
#include "app/response_readout.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace dds;

namespace {

// Finds the measured point nearest a given frequency and words one point as a line of text. Both
// work in hertz, converted from the stored millihertz by hertzOf().
constexpr double HertzPerMillihertz = 1e-3;
constexpr double HertzPerMegahertz = 1e6;
// The frequency in the readout: to the hertz at most, no trailing zeros.
constexpr int MegahertzDecimals = 6;

double hertzOf(const response::Measurement &point) {
    return static_cast<double>(point.millihertz) * HertzPerMillihertz;
}

QString decibels(double value) {
    return QString::fromStdString(response::decibelText(value));
}

} // namespace

std::optional<std::size_t> nearestPoint(const std::vector<response::Measurement> &points,
                                        double hertz, bool log) {
    if (!std::isfinite(hertz) || (log && hertz <= 0))
        return std::nullopt;
    // Distance is taken as the axis shows it. Between points at 1 and 10 MHz, 4 MHz is nearer to 1
    // on a linear axis (3 against 6), but nearer to 10 on a log axis (1.39 against 0.92).
    const auto position = [log](double value) { return log ? std::log(value) : value; };
    std::optional<std::size_t> nearest;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double distance = std::abs(position(hertzOf(points[i])) - position(hertz));
        // A strict comparison, so the earlier of two equally near points is kept.
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

QString readoutText(const response::Measurement &point) {
    // The pattern drops trailing zeros and a bare decimal point: "12.500000" becomes "12.5" and
    // "100.000000" becomes "100".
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
