// SPDX-License-Identifier: MIT
#pragma once

#include "plot/plot_data.h"
#include "plot/plot_frame.h"

#include <QWidget>

#include <optional>

namespace dds::plot {

// Shows a PlotData, drawn by paintPlot, and tells where the pointer is in data coordinates
// (for a readout or to place a marker).
class PlotWidget : public QWidget {
    Q_OBJECT

public:
    explicit PlotWidget(QWidget *parent = nullptr);

    void setData(PlotData data);
    const PlotData &data() const { return data_; }

    // The frame of the widget's current size: where a data point is drawn, which point a
    // pixel shows.
    PlotFrame frame() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The data point under the pointer while it moves over the plot area.
    void pointerMoved(double x, double y);
    // The pointer left the plot area (or the widget).
    void pointerLeft();
    // The left button pressed over the plot area, at that data point.
    void pointerPressed(double x, double y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    PlotData data_;
    bool pointerInside_ = false;
};

} // namespace dds::plot
