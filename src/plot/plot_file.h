// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"
#include "plot/plot_data.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace dds::plot {

// The plot drawn on white into an image of `size` pixels, with the plot's file font. Needs a
// QGuiApplication (fonts), no widgets: dds-ctl draws with the offscreen platform.
QImage renderImage(const PlotData &data, QSize size);

// The plot written as a PNG image or an SVG drawing of `size` pixels. The file is replaced
// whole or not at all; the refusal says why it was not.
dds::Outcome<> savePng(const QString &path, const PlotData &data, QSize size);
dds::Outcome<> saveSvg(const QString &path, const PlotData &data, QSize size);

// A PNG for a path ending in ".png", an SVG for ".svg" (either case); anything else is
// refused.
dds::Outcome<> savePlot(const QString &path, const PlotData &data, QSize size);

} // namespace dds::plot
