// SPDX-License-Identifier: MIT
#include "app/sweep_strip.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

// Draws a horizontal track with a mark at one value between two ends. The setters store the span
// and an optional position and request a repaint; painting turns the position into a fraction of
// the track and that into a pixel column. Without a position only the empty track and its end
// ticks appear.
constexpr int TrackHeight = 6;
constexpr int MarkWidth = 3;
constexpr int EndTickHeight = 4;

} // namespace

SweepStrip::SweepStrip(QWidget *parent) : QWidget(parent) {
    setAccessibleName("Sweep position");
}

void SweepStrip::setSpan(double first, double last, bool logarithmic) {
    if (first == first_ && last == last_ && logarithmic == logarithmic_)
        return;
    first_ = first;
    last_ = last;
    // Logarithmic only when both ends are above 0, since fraction() takes the logarithm of each;
    // otherwise the strip is linear.
    logarithmic_ = logarithmic && first > 0 && last > 0;
    update();
}

void SweepStrip::setPosition(double value) {
    if (position_ == value)
        return;
    position_ = value;
    update();
}

void SweepStrip::clearPosition() {
    if (!position_)
        return;
    position_.reset();
    update();
}

double SweepStrip::fraction(double value) const {
    double from = first_;
    double to = last_;
    double at = value;
    if (logarithmic_) {
        // Written as a negation so that NaN also ends here.
        if (!(value > 0))
            return 0;
        from = std::log(from);
        to = std::log(to);
        at = std::log(at);
    }
    if (to == from)
        return 0;
    // The signs cancel for a downward span: from 100 to 50, the value 75 gives -25 / -50 = 0.5.
    return std::clamp((at - from) / (to - from), 0.0, 1.0);
}

void SweepStrip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QPalette &colours = palette();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    // Inset by the mark's width, so that a mark centred on either end is not cut off.
    const QRect track(MarkWidth, (height() - TrackHeight) / 2, width() - 2 * MarkWidth,
                      TrackHeight);
    painter.setPen(colours.color(group, QPalette::Mid));
    painter.setBrush(colours.color(group, QPalette::Base));
    painter.drawRect(track.adjusted(0, 0, -1, -1));
    // Ticks at both ends, so a strip with the mark at an end still shows where it stops.
    painter.drawLine(track.left(), track.top() - EndTickHeight, track.left(),
                     track.bottom() + EndTickHeight);
    painter.drawLine(track.right(), track.top() - EndTickHeight, track.right(),
                     track.bottom() + EndTickHeight);
    if (!position_)
        return;
    const int x =
        track.left() + static_cast<int>(std::lround(fraction(*position_) * (track.width() - 1)));
    const QColor fill = colours.color(group, QPalette::Highlight);
    // With the mark at the first value, x is track.left() and this rectangle is empty.
    painter.fillRect(
        QRect(QPoint(track.left() + 1, track.top() + 1), QPoint(x, track.bottom() - 1)), fill);
    painter.fillRect(QRect(x - MarkWidth / 2, 0, MarkWidth, height()),
                     colours.color(group, QPalette::WindowText));
}
