// SPDX-License-Identifier: MIT
#include "app/correction_curve_window.h"

#include "app/exception_display.h"
#include "plot/plot_file.h"
#include "plot/plot_widget.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

using namespace dds;

namespace {

const QString PngFilter = QStringLiteral("PNG images (*.png);;All files (*)");
const QString SvgFilter = QStringLiteral("SVG drawings (*.svg);;All files (*)");
const QColor NoteColor(0xb0, 0x40, 0x00);
constexpr QSize InitialSize{640, 460};

// Turns a failed save into an exception, which passes from the click handler's action to
// runGuarded().
void raiseIfRefused(const dds::Outcome<> &saved) {
    if (!saved)
        throw std::runtime_error(saved.error());
}

} // namespace

// Qt::Window gives it a frame of its own although it has a parent, which still owns and destroys
// it. The child widgets belong to this window in the same way.
CorrectionCurveWindow::CorrectionCurveWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), plot_(new plot::PlotWidget(this)), note_(new QLabel(this)),
      microwatts_(new QRadioButton(QStringLiteral("\u00b5W"), this)),
      decibels_(new QRadioButton(QStringLiteral("dB below the largest"), this)) {
    setObjectName(QStringLiteral("CorrectionCurveWindow"));
    setWindowTitle(QStringLiteral("Power correction curve"));
    plot_->setObjectName(QStringLiteral("CorrectionCurvePlot"));
    note_->setObjectName(QStringLiteral("CorrectionCurveNote"));
    QPalette notePalette = note_->palette();
    notePalette.setColor(QPalette::WindowText, NoteColor);
    note_->setPalette(notePalette);
    microwatts_->setObjectName(QStringLiteral("CorrectionCurveMicrowatts"));
    decibels_->setObjectName(QStringLiteral("CorrectionCurveDecibels"));
    // Done before the connection below is made, so it does not call setUnit() on a half-built
    // window.
    microwatts_->setChecked(true);

    auto *units = new QButtonGroup(this);
    units->addButton(microwatts_);
    units->addButton(decibels_);
    // One connection serves both buttons: they exclude each other, so each change of choice
    // toggles this one, on for decibels and off for microwatts.
    connect(decibels_, &QRadioButton::toggled, this,
            [this](bool on) { setUnit(on ? CurveUnit::Decibels : CurveUnit::Microwatts); });

    auto *savePng = new QPushButton(QStringLiteral("Save PNG\u2026"), this);
    auto *saveSvg = new QPushButton(QStringLiteral("Save SVG\u2026"), this);
    savePng->setObjectName(QStringLiteral("CorrectionCurveSavePng"));
    saveSvg->setObjectName(QStringLiteral("CorrectionCurveSaveSvg"));
    savePng->setAutoDefault(false);
    saveSvg->setAutoDefault(false);
    connect(savePng, &QPushButton::clicked, this, [this] { runGuarded([this] { savePngAs(); }); });
    connect(saveSvg, &QPushButton::clicked, this, [this] { runGuarded([this] { saveSvgAs(); }); });
    connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);

    auto *controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Show:"), this));
    controls->addWidget(microwatts_);
    controls->addWidget(decibels_);
    controls->addStretch();
    controls->addWidget(savePng);
    controls->addWidget(saveSvg);

    auto *layout = new QVBoxLayout(this);
    // The stretch of 1 gives spare height to the plot, not to the note or the buttons.
    layout->addWidget(plot_, 1);
    layout->addWidget(note_);
    layout->addLayout(controls);
    resize(InitialSize);
    // Gives the plot and note their content before the first setValues().
    redraw();
}

// Keeps a copy, so a later change of unit can redraw without asking the caller for the texts
// again.
void CorrectionCurveWindow::setValues(const CorrectionTexts &texts) {
    texts_ = texts;
    redraw();
}

// Serves both callers and a click on the buttons. The new unit is stored before setChecked(),
// whose toggle calls back in here: the nested call finds unit and button in agreement and returns,
// leaving one redraw to the outer call. After a click the button is already right, so setChecked()
// does nothing and only the redraw follows.
void CorrectionCurveWindow::setUnit(CurveUnit unit) {
    // The button's toggle calls back here with the unit already set.
    if (std::exchange(unit_, unit) == unit &&
        (unit == CurveUnit::Decibels) == decibels_->isChecked())
        return;
    (unit == CurveUnit::Decibels ? decibels_ : microwatts_)->setChecked(true);
    redraw();
}

const plot::PlotData &CorrectionCurveWindow::plotData() const {
    return plot_->data();
}

QString CorrectionCurveWindow::note() const {
    return note_->text();
}

// Rebuilds everything from texts_ and unit_, so call it after changing either. The plot widget
// then holds the data that plotData() and both save methods read back.
void CorrectionCurveWindow::redraw() {
    CorrectionCurve curve = correctionCurve(texts_, unit_);
    note_->setText(curve.note);
    // Hiding an empty note takes it out of the layout and leaves its height to the plot.
    note_->setVisible(!curve.note.isEmpty());
    // Comes last because it moves the plot data out of curve.
    plot_->setData(std::move(curve.plot));
}

// Draws at FileSize, so the image does not depend on how large the window is. A failure is
// returned, not thrown; savePngAs() does the throwing.
dds::Outcome<> CorrectionCurveWindow::savePng(const QString &path) const {
    return plot::savePng(path, plotData(), FileSize);
}

dds::Outcome<> CorrectionCurveWindow::saveSvg(const QString &path) const {
    return plot::saveSvg(path, plotData(), FileSize);
}

void CorrectionCurveWindow::savePngAs() {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save the correction curve"),
                                     QStringLiteral("correction.png"), PngFilter);
    // The path is empty when the dialog was cancelled, and then nothing is written or reported.
    if (!path.isEmpty())
        raiseIfRefused(savePng(path));
}

void CorrectionCurveWindow::saveSvgAs() {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save the correction curve"),
                                     QStringLiteral("correction.svg"), SvgFilter);
    if (!path.isEmpty())
        raiseIfRefused(saveSvg(path));
}
