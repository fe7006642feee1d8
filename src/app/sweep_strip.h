// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <optional>

// A strip from a sweep's first to its last value with a mark at the current one, filled from
// the first to the mark. The first may lie above the last (a sweep that goes down): the strip
// always runs left to right in the sweep's own order. Greyed while disabled.
class SweepStrip : public QWidget {
    Q_OBJECT
public:
    explicit SweepStrip(QWidget *parent = nullptr);

    void setSpan(double first, double last, bool logarithmic);
    void setPosition(double value);
    void clearPosition();

    // Where value lies from the first (0) to the last (1), clamped; 0 for a span of one
    // value, and on a log strip for values that are not above 0.
    double fraction(double value) const;
    std::optional<double> position() const { return position_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double first_ = 0;
    double last_ = 0;
    bool logarithmic_ = false;
    std::optional<double> position_;
};
