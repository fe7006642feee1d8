// SPDX-License-Identifier: MIT
// The Power correction page as a curve: the window opens from the form, follows the twelve
// fields as they are edited (a typo stands out, a text the page would not read is a gap),
// marks the points the generator receives at Set (point 0 repeats 10 MHz) as the wire shows
// them, and saves the plot as PNG and SVG.

#include "app/correction_curve_window.h"
#include "control/correction_page.h"
#include "plot/plot_widget.h"
#include "protocol/report.h"
#include "protocol/report_codec.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using namespace dds;
using namespace dds::test;

namespace {

// The position in this array is the field index used throughout the tests, and entry i stands for
// 10 * (i + 1) MHz: index 0 is 10 MHz, index 11 is 120 MHz. Keep it in step with InitialValues,
// which is indexed the same way.
const char *const FieldNames[control::CorrectionFieldCount] = {
    "Edit_corr_010", "Edit_corr_020", "Edit_corr_030", "Edit_corr_040",
    "Edit_corr_050", "Edit_corr_060", "Edit_corr_070", "Edit_corr_080",
    "Edit_corr_090", "Edit_corr_100", "Edit_corr_110", "Edit_corr_120",
};
// The texts the form starts with, as numbers in µW and in field order. The largest, 10000, comes
// last and serves as the 0 dB reference in decibelsBelowTheLargest, so changing it shifts the
// expected levels there.
const std::vector<double> InitialValues{8000, 6800, 6800, 7100, 7500, 7900,
                                        8100, 8500, 9000, 9200, 9400, 10000};

// The index is not range checked; callers stay within 0 to CorrectionFieldCount - 1.
QLineEdit *field(TForm1 &form, int index) {
    return widget<QLineEdit>(form, FieldNames[index]);
}

// The search goes through the form's children, which works because the curve window is a child of
// the form although it is a window of its own. The result is null until the window has been opened
// once.
CorrectionCurveWindow *curveWindow(TForm1 &form) {
    return form.findChild<CorrectionCurveWindow *>();
}

// The curve's y values in field order (NaN for a gap).
std::vector<double> curveValues(const CorrectionCurveWindow &window) {
    // Only series 0 is read, as it holds the curve itself. The at() call throws if the plot has no
    // series, so a missing curve does not pass for an empty one.
    std::vector<double> values;
    for (const plot::PlotPoint &point : window.plotData().series.at(0).points)
        values.push_back(point.y);
    return values;
}

// The labelled markers: the points sent at Set, by field.
std::vector<plot::PlotMarker> sentMarkers(const CorrectionCurveWindow &window) {
    std::vector<plot::PlotMarker> markers;
    // The label tells sent points from the rest. Crosses for typos have to stay unlabelled, or
    // they would shift the indices by which the tests look up a field's mark.
    for (const plot::PlotMarker &marker : window.plotData().markers)
        if (!marker.label.isEmpty())
            markers.push_back(marker);
    return markers;
}

std::vector<plot::PlotMarker> typoMarkers(const CorrectionCurveWindow &window) {
    std::vector<plot::PlotMarker> markers;
    for (const plot::PlotMarker &marker : window.plotData().markers)
        if (marker.shape == plot::MarkerShape::Cross)
            markers.push_back(marker);
    return markers;
}

// Compares exactly, position by position, and counts two NaNs as equal. A plain vector comparison
// would not do, because NaN never equals itself and every expected gap would be reported as a
// difference.
bool sameValues(const std::vector<double> &a, const std::vector<double> &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    return true;
}

// Gives failure messages something readable; a gap appears as "nan". Numbers are printed with six
// significant digits, which is enough for the values used here.
QString describe(const std::vector<double> &values) {
    QStringList texts;
    for (const double value : values)
        texts << QString::number(value);
    return texts.join(' ');
}

} // namespace

// Each test function, and each data row, gets its own fixture from init(), so edits to the fields
// do not carry over. References returned by form() and opened() are valid only until cleanup()
// destroys that fixture.
class WindowCurveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> harness;

    TForm1 &form() { return *harness->form; }
    CorrectionCurveWindow &opened() {
        form().showCorrectionCurve();
        CorrectionCurveWindow *window = curveWindow(form());
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // reference. Without a window there is nothing to refer to, hence the abort.
        if (!window)
            qFatal("showCorrectionCurve opened no window");
        return *window;
    }

private slots:
    void init() {
        harness = std::make_unique<WindowFixture>();
        // A failure here makes Qt Test skip the test function, so the tests can rely on a
        // connected form.
        QVERIFY(harness->waitConnected());
    }
    void cleanup() { harness.reset(); }

    void opensOnceAndRaisesAgain() {
        QVERIFY(!curveWindow(form()));
        CorrectionCurveWindow &window = opened();
        QVERIFY(window.isVisible());
        QVERIFY(window.isWindow());
        // Closing must only hide the window. The reference is used again below, and the final
        // count shows that reopening reuses the same object instead of adding a second child.
        window.close();
        QVERIFY(!window.isVisible());
        form().showCorrectionCurve();
        QVERIFY(window.isVisible());
        QCOMPARE(form().findChildren<CorrectionCurveWindow *>().size(), 1);
    }

    void showsTheFieldsOverTenToOneHundredTwentyMegahertz() {
        const CorrectionCurveWindow &window = opened();
        const plot::PlotData &data = window.plotData();
        QVERIFY2(sameValues(curveValues(window), InitialValues),
                 qPrintable(describe(curveValues(window))));
        // Field 0 lies at 10 MHz and field 11 at 120 MHz, evenly spaced.
        for (int i = 0; i < control::CorrectionFieldCount; ++i)
            QCOMPARE(data.series[0].points[i].x, 10.0 * (i + 1));
        QVERIFY(data.x.min <= 10 && data.x.max >= 120);
        QVERIFY(window.note().isEmpty());
        QVERIFY(typoMarkers(window).empty());
    }

    // Twelve marks for thirteen points: point 0 and point 1 both carry the 10 MHz value, and
    // the marks are what Set writes, report for report.
    void marksThePointsTheGeneratorReceives() {
        // Both edits are made before the window opens, so this also checks that opening reads the
        // current texts and not the initial ones.
        field(form(), 0)->setText("5000");
        field(form(), 6)->setText("12000"); // out of range: Set sends the fallback
        const CorrectionCurveWindow &window = opened();
        // The marks are copied before Set is pressed, so they are a prediction. Read afterwards,
        // they would describe fields that Set has already rewritten.
        const auto marks = sentMarkers(window);
        QCOMPARE(static_cast<int>(marks.size()), control::CorrectionFieldCount);
        QCOMPARE(marks[0].label, QString("0, 1"));
        QCOMPARE(marks[0].x, 10.0);
        QCOMPARE(marks[1].label, QString("2"));
        QCOMPARE(marks[11].label, QString("12"));

        // Takes away what has been sent so far, so that the next call returns just the reports
        // caused by the click.
        QVERIFY(harness->takeCommands());
        widget<QPushButton>(form(), "Button_corr_set")->click();
        const auto commands = harness->takeCommands();
        QVERIFY(commands);
        // The table takes one report per point and one more follows it: 13 + 1 = 14. The loop
        // below compares the point reports and leaves the last one alone.
        QCOMPARE(static_cast<int>(commands->size()), protocol::CorrectionPointCount + 1);
        for (int point = 0; point < protocol::CorrectionPointCount; ++point) {
            const protocol::Report &report = (*commands)[point];
            QCOMPARE(int(report[protocol::layout::CodeOffset]), protocol::CMD_CORRECTION + point);
            // The value travels as two bytes, low byte first, so 65535 is the most it can hold.
            // The fallback of 10000 for field 6 fits.
            const double sent = static_cast<double>(
                protocol::readLittleEndian(report, protocol::layout::OutputPowerOffset, 2));
            // Maps a point back to its field: points 0 and 1 both give field 0, and point 12 gives
            // field 11, expected at 120 MHz.
            const auto &mark = marks[control::correctionFieldOf(point)];
            QCOMPARE(mark.y, sent);
            QCOMPARE(mark.x, 10.0 * (control::correctionFieldOf(point) + 1));
        }
        // After Set the field holds the fallback, and the curve follows it.
        QCOMPARE(curveValues(window)[6], 10000.0);
    }

    void followsEditsAndATypoStandsOut() {
        CorrectionCurveWindow &window = opened();
        field(form(), 3)->setText("68000");
        QCOMPARE(curveValues(window)[3], 68000.0);
        // Taken after the edit, because the axis is rescaled to make room for 68000 and pixel
        // positions from an earlier frame would no longer apply.
        const plot::PlotFrame frame = window.plotWidget()->frame();
        QVERIFY(frame.y.range.max >= 68000);
        // High above every other point, which all sit in the lowest sixth of the area.
        const double typoY = frame.toPixel(40, 68000)->y();
        for (int i = 0; i < control::CorrectionFieldCount; ++i) {
            // The edited field is drawn at 68000, so its initial value of 7100 has no place in
            // this comparison.
            if (i == 3)
                continue;
            const double y = frame.toPixel(10.0 * (i + 1), InitialValues[i])->y();
            // Pixel y grows downwards, so a higher value has the smaller y and the difference is
            // positive. On an axis from 0 to 80000, for instance, the nearest point, 10000, lies
            // 58000 / 80000 = 0.73 of the height below the typo, well over the 0.6 asked for.
            QVERIFY(y - typoY > frame.area.height() * 0.6);
        }
        const auto typos = typoMarkers(window);
        QCOMPARE(typos.size(), std::size_t(1));
        QCOMPARE(typos[0].x, 40.0);
        QCOMPARE(typos[0].y, 68000.0);
        // Curve and mark part ways here: the curve shows the 68000 that was typed, the mark the
        // 10000 that Set would send instead.
        QCOMPARE(sentMarkers(window)[3].y, 10000.0);
        QVERIFY2(window.note().contains("40 MHz") && window.note().contains("68000") &&
                     window.note().contains("Set sends 10000"),
                 qPrintable(window.note()));

        field(form(), 3)->setText("7100");
        QVERIFY(sameValues(curveValues(window), InitialValues));
        QVERIFY(window.note().isEmpty());
        QVERIFY(typoMarkers(window).empty());
    }

    // A text the page would not read as a whole number is a gap in the curve; what the
    // generator would receive is marked, or nothing when Set would send nothing.
    void unreadableValuesAreGaps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("drawn"); // NaN: a gap
        QTest::addColumn<bool>("sent");    // whether Set would send the table
        QTest::addColumn<QString>("note");
        const double gap = std::nan("");
        QTest::newRow("letters") << "abc" << gap << true << "is not a number";
        QTest::newRow("empty") << "" << gap << true << "is not a number";
        QTest::newRow("spaces") << " 7500" << gap << true << "is not a number";
        // One fraction stops the whole table, so all twelve marks disappear and not just this
        // field's. Letters, by contrast, are replaced by a fallback and the table is still sent.
        QTest::newRow("fraction") << "7500.5" << gap << false << "sends nothing";
        QTest::newRow("negative") << "-5" << -5.0 << true << "is out of range";
        // Consists of digits only, but exceeds 2147483647 and so cannot be read as a 32-bit
        // integer. It is a gap like "abc", yet the note speaks of the range.
        QTest::newRow("beyond 32 bits") << "99999999999" << gap << true << "is out of range";
        QTest::newRow("zero") << "0" << 0.0 << true << "";
    }
    void unreadableValuesAreGaps() {
        QFETCH(QString, text);
        QFETCH(double, drawn);
        QFETCH(bool, sent);
        QFETCH(QString, note);
        CorrectionCurveWindow &window = opened();
        field(form(), 4)->setText(text);
        std::vector<double> expected = InitialValues;
        expected[4] = drawn;
        QVERIFY2(sameValues(curveValues(window), expected),
                 qPrintable(describe(curveValues(window))));
        QCOMPARE(sentMarkers(window).size(),
                 sent ? std::size_t(control::CorrectionFieldCount) : std::size_t(0));
        // Every string contains the empty string, so a row that expects no note needs a check of
        // its own.
        if (note.isEmpty())
            QVERIFY(window.note().isEmpty());
        else
            QVERIFY2(window.note().contains(note), qPrintable(window.note()));

        // Drawn in both units without a NaN reaching the painter's output.
        for (const CurveUnit unit : {CurveUnit::Microwatts, CurveUnit::Decibels}) {
            // Decibels are the harder case: the rows with 0 and -5 have no logarithm to draw.
            // Grabbing the widget paints it at once, so the drawing code really runs with the gap
            // in place.
            window.setUnit(unit);
            const QImage image = window.plotWidget()->grab().toImage();
            QVERIFY(!image.isNull());
            for (const QString &label : window.plotWidget()->frame().y.labels)
                QVERIFY2(!label.contains("nan") && !label.contains("inf"), qPrintable(label));
        }
    }

    void decibelsBelowTheLargest() {
        CorrectionCurveWindow &window = opened();
        window.setUnit(CurveUnit::Decibels);
        QVERIFY(window.findChild<QRadioButton *>("CorrectionCurveDecibels")->isChecked());
        QCOMPARE(window.plotData().y.unit, QString("dB"));
        const auto values = curveValues(window);
        QCOMPARE(values[11], 0.0);
        // 8000 of 10000 µW is a ratio of 0.8, about -0.97 dB. The mark checked next is 6800 of
        // 10000, about -1.67 dB, which shows that marks and curve share one reference.
        QVERIFY(std::abs(values[0] - 10 * std::log10(0.8)) < 1e-9);
        QVERIFY(std::abs(sentMarkers(window)[1].y - 10 * std::log10(0.68)) < 1e-9);
        // 0 µW has no level in dB: a gap, not minus infinity.
        field(form(), 1)->setText("0");
        QVERIFY(std::isnan(curveValues(window)[1]));

        // The other direction from setUnit() above: here the button changes the unit. The 0 µW
        // point, a gap in dB, must come back at 0.
        window.findChild<QRadioButton *>("CorrectionCurveMicrowatts")->click();
        QCOMPARE(window.unit(), CurveUnit::Microwatts);
        QCOMPARE(curveValues(window)[1], 0.0);
    }

    void savesPngAndSvg() {
        const CorrectionCurveWindow &window = opened();
        field(form(), 3)->setText("68000");
        QTemporaryDir dir;
        const QString png = dir.filePath("curve.png");
        const QString svg = dir.filePath("curve.svg");
        const auto pngSaved = window.savePng(png);
        QVERIFY2(pngSaved.ok(), pngSaved.ok() ? "" : pngSaved.error().c_str());
        const auto svgSaved = window.saveSvg(svg);
        QVERIFY2(svgSaved.ok(), svgSaved.ok() ? "" : svgSaved.error().c_str());

        QImage image;
        QVERIFY(image.load(png));
        // The picture has a fixed size, whatever size the window has on the screen.
        QCOMPARE(image.size(), CorrectionCurveWindow::FileSize);
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<svg"));
        QVERIFY(text.contains("<path") || text.contains("<polyline"));
        QVERIFY(text.contains("Output power correction"));
        QVERIFY(QSvgRenderer(svg).isValid());

        // The directory "missing" does not exist, so the save has to fail. The failure must come
        // back in the result alone; the error box stays unused.
        const auto refused = window.savePng(dir.filePath("missing/curve.png"));
        QVERIFY(!refused.ok());
        QVERIFY(harness->errors.messages.isEmpty());
    }

    // Pictures of the curve window for a look by eye: set DDS_SCREENSHOT_DIR to get them.
    void screenshots() {
        const QString directory = qEnvironmentVariable("DDS_SCREENSHOT_DIR");
        if (directory.isEmpty())
            QSKIP("DDS_SCREENSHOT_DIR not set");
        QVERIFY(QDir().mkpath(directory));
        CorrectionCurveWindow &window = opened();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto save = [&](const QString &name) {
            // Lets pending layout and repaint events run first, so the picture shows the latest
            // edit.
            QCoreApplication::processEvents();
            return window.grab().save(QDir(directory).filePath(name + ".png"));
        };
        QVERIFY(save("correction-curve"));
        field(form(), 3)->setText("68000");
        // Ends in two letters O, not zeros, so this field is a gap, next to the readable but far
        // too large 68000.
        field(form(), 7)->setText("85OO");
        QVERIFY(save("correction-curve-typo"));
        QVERIFY(window.savePng(QDir(directory).filePath("correction-curve-file.png")).ok());
        QVERIFY(window.saveSvg(QDir(directory).filePath("correction-curve-file.svg")).ok());
        window.setUnit(CurveUnit::Decibels);
        field(form(), 3)->setText("7100");
        QVERIFY(save("correction-curve-db"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(WindowCurveTest)
#include "tst_window_curve.moc"
