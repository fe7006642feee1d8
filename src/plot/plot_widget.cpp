// SPDX-License-Identifier: MIT
#include "plot/plot_widget.h"

#include "plot/plot_painter.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace dds::plot {

namespace {
// In lines and average characters of the widget's font, so the plot grows with it.
constexpr int HintLines = 24;
constexpr int HintChars = 80;
constexpr int MinimumLines = 10;
constexpr int MinimumChars = 30;
} // namespace

PlotWidget::PlotWidget(QWidget *parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and pointerMoved would
    // miss plain hovering.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PlotWidget::setData(PlotData data) {
    data_ = std::move(data);
    // Only schedules a repaint, so several calls before the event loop runs again are drawn once,
    // with the last data.
    update();
}

PlotFrame PlotWidget::frame() const {
    // Worked out anew on each call from the same rectangle, data and font that paintEvent draws
    // with, so there is no cached frame to renew after a resize or setData.
    return layoutPlot(QRectF(rect()), data_, QFontMetricsF(font(), this));
}

QSize PlotWidget::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.averageCharWidth() * HintChars, metrics.height() * HintLines};
}

QSize PlotWidget::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.averageCharWidth() * MinimumChars, metrics.height() * MinimumLines};
}

void PlotWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(font());
    paintPlot(painter, QRectF(rect()), data_);
}

void PlotWidget::mouseMoveEvent(QMouseEvent *event) {
    if (const auto point = frame().toData(event->position())) {
        // Remembers that the pointer was over the plot area, so that the first move off it emits
        // pointerLeft once and further moves outside stay silent.
        pointerInside_ = true;
        emit pointerMoved(point->x, point->y);
    } else if (std::exchange(pointerInside_, false)) {
        emit pointerLeft();
    }
    QWidget::mouseMoveEvent(event);
}

void PlotWidget::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        if (const auto point = frame().toData(event->position()))
            emit pointerPressed(point->x, point->y);
    }
    QWidget::mousePressEvent(event);
}

void PlotWidget::leaveEvent(QEvent *event) {
    // The pointer can go from the plot area straight out of the widget with no move event between.
    // If a move has already told of the exit, the flag is false and nothing is emitted twice.
    if (std::exchange(pointerInside_, false))
        emit pointerLeft();
    QWidget::leaveEvent(event);
}

} // namespace dds::plot
