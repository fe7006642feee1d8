// SPDX-License-Identifier: MIT
#include "plot/plot_file.h"

#include "plot/plot_painter.h"
#include "plot/plot_style.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace dds::plot {

namespace {

// The files' font, in pixels, so a plot file looks the same whatever the screen it was
// made on (or none).
constexpr int FilePixelSize = 13;
// Beyond this a file would take gigabytes of memory to draw.
constexpr int MaxSide = 16384;
constexpr int SvgDotsPerInch = 96;

// Setting a pixel size replaces the point size of the application's font, so the dots per inch of
// the target device no longer affect the text. The family and weight still come from the
// application.
QFont fileFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(FilePixelSize);
    return font;
}

// Both save functions run this before they touch the path, so a refused size leaves an existing
// file alone. The bounds are inclusive: 1 and MaxSide pass, 0 and 16385 do not.
dds::Outcome<> checkSize(QSize size) {
    if (size.width() < 1 || size.height() < 1 || size.width() > MaxSide || size.height() > MaxSide)
        return dds::Refused{QStringLiteral("a plot of %1 x %2 pixels cannot be drawn")
                                .arg(size.width())
                                .arg(size.height())
                                .toStdString()};
    return dds::Done{};
}

dds::Refused<std::string> notWritten(const QString &path, const QString &why) {
    return {QStringLiteral("cannot write '%1': %2").arg(path, why).toStdString()};
}

} // namespace

// Has no size check of its own; savePng runs checkSize first, and a direct caller has to pass a
// usable size.
QImage renderImage(const PlotData &data, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it needs a fill before anything is blended onto
    // it.
    image.fill(style::Background);
    QPainter painter(&image);
    // Must come before paintPlot, which measures the painter's current font to lay the plot out.
    painter.setFont(fileFont());
    paintPlot(painter, QRectF(QPointF(0, 0), QSizeF(size)), data);
    return image;
}

dds::Outcome<> savePng(const QString &path, const PlotData &data, QSize size) {
    if (auto checked = checkSize(size); !checked)
        return checked;
    const QImage image = renderImage(data, size);
    // QSaveFile writes to a temporary file and puts it in place at commit(). Returning before that
    // discards the new data and keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return notWritten(path, file.errorString());
    if (!image.save(&file, "PNG"))
        return notWritten(path, file.errorString());
    if (!file.commit())
        return notWritten(path, file.errorString());
    return dds::Done{};
}

dds::Outcome<> saveSvg(const QString &path, const PlotData &data, QSize size) {
    if (auto checked = checkSize(size); !checked)
        return checked;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return notWritten(path, file.errorString());
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // At the resolution viewers assume, one unit is one pixel: the drawing opens at `size`.
    svg.setResolution(SvgDotsPerInch);
    svg.setTitle(data.title);
    {
        // The inner scope ends the painter before the file is checked and committed. The generator
        // writes its document out when painting ends, so a painter still active at commit() would
        // leave the SVG incomplete.
        QPainter painter;
        if (!painter.begin(&svg))
            return notWritten(path, QStringLiteral("the drawing could not be started"));
        painter.setFont(fileFont());
        paintPlot(painter, QRectF(QPointF(0, 0), QSizeF(size)), data);
    }
    // paintPlot reports no write errors, so a failed write shows up here, through the device's own
    // error state.
    if (file.error() != QFileDevice::NoError || !file.commit())
        return notWritten(path, file.errorString());
    return dds::Done{};
}

// The path's ending is examined before the size, which the chosen save function checks.
dds::Outcome<> savePlot(const QString &path, const PlotData &data, QSize size) {
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return savePng(path, data, size);
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return saveSvg(path, data, size);
    return dds::Refused{
        QStringLiteral("'%1' is neither a .png nor a .svg file").arg(path).toStdString()};
}

} // namespace dds::plot
