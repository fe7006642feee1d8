// SPDX-License-Identifier: MIT
// Plot files written with a QGuiApplication only, as dds-ctl writes them: a PNG image of the
// size asked for, an SVG drawing with the plot's path; a file that cannot be written is
// refused and says why.
#include "plot/plot_data.h"
#include "plot/plot_file.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

using namespace dds::plot;

namespace {

// Saves one sample plot through savePng, saveSvg and savePlot into temporary directories and reads
// the files back with Qt's own image and SVG classes. The tests cover the size and content of good
// files, the choice of format by extension, and refusals for a bad path, size or extension. Each
// refusal must come back as a result that is not ok, leaving no new file and an existing one
// unchanged. FileSize is the size asked for in the saves meant to succeed, and the files are
// checked against it.
const QSize FileSize(640, 400);

// Builds a plot with a title, a logarithmic x axis, one curve and one marker, so that axes, text
// and lines all have to be drawn.
PlotData responsePlot() {
    PlotData data;
    data.title = QStringLiteral("Response");
    data.x.label = QStringLiteral("Frequency");
    data.x.unit = QStringLiteral("Hz");
    data.x.scale = AxisScale::Log;
    // With the SI prefix 10e6 Hz is written as "10 MHz", the text the SVG test looks for.
    data.x.siPrefix = true;
    data.y.label = QStringLiteral("Level");
    data.y.unit = QStringLiteral("dBm");
    PlotSeries series;
    series.name = QStringLiteral("S21");
    // Multiplying by 1.5 spaces the points evenly on the log axis: 14 points from 1 MHz to about
    // 194.6 MHz, with the level falling from -10.05 to about -19.7 dBm.
    for (double f = 1e6; f <= 200e6; f *= 1.5)
        series.points.push_back({f, -10 - f / 20e6});
    data.series.push_back(series);
    PlotMarker marker;
    marker.x = 10e6;
    // Lies on the curve's formula, -10 - 10e6 / 20e6 = -10.5, although 10 MHz is not one of its
    // points.
    marker.y = -10.5;
    marker.label = QStringLiteral("M1");
    data.markers.push_back(marker);
    return data;
}

} // namespace

class TestPlotFiles : public QObject {
    Q_OBJECT

private slots:
    void pngIsAnImageOfTheSize() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plot.png"));
        const auto saved = savePng(path, responsePlot(), FileSize);
        // The conditional keeps error() from being asked of a result that succeeded.
        QVERIFY2(saved.ok(), saved.ok() ? "" : saved.error().c_str());
        QImage image;
        QVERIFY(image.load(path, "PNG"));
        QCOMPARE(image.size(), FileSize);
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
        // Something besides the background: axes, text, the curve.
        int drawn = 0;
        // Every second pixel in both directions gives 320 x 200 = 64000 samples, so the limit of
        // 1000 asks for about 1.6 % of them to differ from white. An empty image fails, while
        // fonts and line widths may vary.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                drawn += image.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY(drawn > 1000);
    }

    void svgIsADrawingWithThePath() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plot.svg"));
        const auto saved = saveSvg(path, responsePlot(), FileSize);
        QVERIFY2(saved.ok(), saved.ok() ? "" : saved.error().c_str());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        const qsizetype svg = text.indexOf("<svg");
        QVERIFY(svg >= 0);
        // Only the XML declaration may come before the drawing.
        QVERIFY(svg == 0 || text.startsWith("<?xml"));
        // Either element is accepted, since a curve can be written as a path or as a polyline.
        QVERIFY(text.contains("<path") || text.contains("<polyline"));
        QVERIFY(text.contains("Response"));
        QVERIFY(text.contains("10 MHz"));
        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());
        // The view box must equal the size in the same units, so that the drawing opens at the
        // size asked for.
        QCOMPARE(renderer.viewBox().size(), FileSize);
    }

    void savePlotChoosesByTheExtension() {
        QTemporaryDir dir;
        // The capital extension shows that the choice ignores case.
        QVERIFY(savePlot(dir.filePath(QStringLiteral("a.PNG")), responsePlot(), FileSize).ok());
        QVERIFY(QImage(dir.filePath(QStringLiteral("a.PNG"))).size() == FileSize);
        QVERIFY(savePlot(dir.filePath(QStringLiteral("a.svg")), responsePlot(), FileSize).ok());
        const auto refused =
            savePlot(dir.filePath(QStringLiteral("a.jpg")), responsePlot(), FileSize);
        QVERIFY(!refused.ok());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.jpg"))));
    }

    void failuresAreRefusedAndLeaveNoFile() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("no/such/dir/plot.png"));
        // The two savers share one signature, so the same refusals are checked for both.
        for (const auto &save : {savePng, saveSvg}) {
            const auto refused = save(missing, responsePlot(), FileSize);
            QVERIFY(!refused.ok());
            // The message must contain the full path, so that the user can see which file failed.
            QVERIFY2(QString::fromStdString(refused.error()).contains(missing),
                     refused.error().c_str());
            // Ten thousand million pixels must be refused with an error. The .png name goes to
            // saveSvg as well, which is called directly here, without the choice by extension.
            const auto tooBig = save(dir.filePath(QStringLiteral("big.png")), responsePlot(),
                                     QSize(100000, 100000));
            QVERIFY(!tooBig.ok());
            QVERIFY(!save(dir.filePath(QStringLiteral("empty.png")), responsePlot(), QSize(0, 10))
                         .ok());
        }
        // Checked after the loop, so one look covers both savers.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("big.png"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("empty.png"))));
    }

    void aFailedSaveKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.png"));
        QVERIFY(savePng(path, responsePlot(), FileSize).ok());
        // Read inside a lambda so that the file is closed again before the second save. A failed
        // open gives an empty array, which then cannot equal the saved image.
        const QByteArray before = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // The refusal has to come before the existing file is touched, or its old content would be
        // lost.
        QVERIFY(!savePng(path, responsePlot(), QSize(0, 0)).ok());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
};

// A QGuiApplication and no QApplication: the files need no widgets.
int main(int argc, char **argv) {
    // Must exist before the tests run, since drawing text needs the fonts that the GUI application
    // sets up.
    QGuiApplication app(argc, argv);
    TestPlotFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_plot_files.moc"
