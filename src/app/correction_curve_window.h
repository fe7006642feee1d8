// SPDX-License-Identifier: MIT
#pragma once

#include "app/correction_curve.h"
#include "entry/result.h"
#include "plot/plot_data.h"

#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QRadioButton;

namespace dds::plot {
class PlotWidget;
}

// A small window of its own showing the Power correction page's values as a curve, in µW or
// in dB below the largest (a choice of the two), with the points the generator receives at
// Set marked. Its owner hands it the fields' texts as they change. It can save the plot as
// PNG and SVG.
class CorrectionCurveWindow : public QWidget {
    Q_OBJECT

public:
    explicit CorrectionCurveWindow(QWidget *parent = nullptr);

    void setValues(const CorrectionTexts &texts);
    void setUnit(CurveUnit unit);
    CurveUnit unit() const { return unit_; }

    const dds::plot::PlotData &plotData() const;
    dds::plot::PlotWidget *plotWidget() const { return plot_; }
    // The fields the page would not take as typed, as the window shows under the plot.
    QString note() const;

    // The plot as shown, written in a file of FileSize pixels.
    dds::Outcome<> savePng(const QString &path) const;
    dds::Outcome<> saveSvg(const QString &path) const;

    static constexpr QSize FileSize{800, 500};

private:
    void redraw();
    // Ask for a file name, save there; a failure goes to the error box.
    void savePngAs();
    void saveSvgAs();

    CorrectionTexts texts_{};
    CurveUnit unit_ = CurveUnit::Microwatts;
    dds::plot::PlotWidget *plot_;
    QLabel *note_;
    QRadioButton *microwatts_;
    QRadioButton *decibels_;
};
