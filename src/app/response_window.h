// SPDX-License-Identifier: MIT
#pragma once

#include "app/generator_outlet.h"
#include "app/response_plan.h"
#include "app/response_readout.h"
#include "entry/result.h"
#include "measure/detector.h"
#include "plot/response_plot.h"
#include "response/reference_file.h"
#include "response/response_run.h"

#include <QFutureWatcher>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dds::generator {
class Generator;
}
namespace dds::plot {
class PlotWidget;
}

// The generator and a detector as a scalar network analyser, in a window of its own: the
// plan (start, stop, points, log), power, the detector's URL, settle and average; Start and
// Stop; the level read at each point drawn as it comes (and the response once a reference
// is stored or loaded); a readout of the measured point nearest the pointer; the last whole
// run stored as the reference, references saved and loaded as files; the run saved as CSV,
// PNG and SVG. Neither opening the detector nor a reading ever waits on the window's thread:
// the detector opens on a pool thread, the readings run on the run's own.
class ResponseWindow : public QWidget {
    Q_OBJECT

public:
    explicit ResponseWindow(dds::generator::Generator &generator, QWidget *parent = nullptr);
    // Stops a run under way; a detector still opening is left to close on its own.
    ~ResponseWindow() override;

    ResponseInputs inputs() const;
    void setInputs(const ResponseInputs &inputs);
    // The options a detector is opened with (the SCPI commands, the longest wait).
    void setDetectorOptions(const dds::measure::DetectorOptions &options);

    // Start: the fields checked (a refusal is shown and nothing is sent), a running sweep
    // stopped, then the detector opened off the window's thread, then the run. Refused with
    // a line while no generator is held or it obeys its front panel.
    void start();
    // Stop: no point after this one, the points measured kept; `why` says who stopped it
    // ("the Sweep page's Stop"), empty for the window's own Stop.
    void stop(const QString &why = {});
    // Opening the detector or measuring.
    bool running() const { return state_ != State::Idle; }

    // The points of the last run, as measured (with the reference's where it fits).
    const std::vector<dds::response::Measurement> &points() const { return points_; }
    // The line under the plot: progress, how the run ended, or why it did not start.
    QString statusText() const;
    bool statusIsError() const { return statusIsError_; }
    QString readout() const;
    QString referenceText() const;
    bool hasReference() const { return reference_.has_value(); }

    // The last whole run becomes the reference; refused while there is none.
    dds::Outcome<> storeReference();
    dds::Outcome<> loadReference(const QString &path);
    // The last whole run as a reference file.
    dds::Outcome<> saveReference(const QString &path) const;
    void clearReference();

    void setShown(ResponseQuantity shown);
    ResponseQuantity shown() const { return shown_; }
    const dds::plot::PlotData &plotData() const;
    dds::plot::PlotWidget *plotWidget() const { return plot_; }
    // The readout as if the pointer were over this frequency; none: as it leaves the plot.
    void pointAt(std::optional<double> hertz);

    // The run's CSV as dds-ctl writes it; the plot as shown (without the pointer's mark),
    // FileSize pixels.
    dds::Outcome<> saveCsv(const QString &path) const;
    dds::Outcome<> savePng(const QString &path) const;
    dds::Outcome<> saveSvg(const QString &path) const;

    static constexpr QSize FileSize{800, 500};

signals:
    // Whether a run is under way (opening its detector, or measuring): the main window shows
    // it on the Sweep page as a sweep of kind "response".
    void runningChanged(bool running);
    // A Start's plan, as it begins (the detector still to open), and each of its points as
    // the generator has taken it (index from 0): what the Sweep page's display follows.
    void runStarted(const std::vector<dds::control::PlannedPoint> &plan);
    void pointSent(const dds::control::PlannedPoint &point, qsizetype index);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class State { Idle, Opening, Measuring };
    struct Opened;

    void buildLayout();
    void setState(State state);
    void detectorOpened();
    void pointMeasured();
    void finished(const dds::response::RunEnd &end);
    // The run's object goes from the event loop: its signal may be what called here.
    void dropRun();
    void showStatus(const QString &text, bool error = false);
    void showReference();
    void setReference(dds::response::Reference reference, QString source);
    void redraw();
    void followFields();
    // What the plot is drawn from: the run's plan (the fields' before the first run) on the
    // frequency axis, and what is shown.
    struct Plotted {
        std::vector<dds::control::PlannedPoint> plan;
        dds::plot::ResponsePlotOptions options;
    };
    Plotted plotted() const;
    dds::plot::PlotData plotOf(const Plotted &plotted) const;
    dds::plot::PlotData fileData() const;
    void saveCsvAs();
    void savePngAs();
    void saveSvgAs();
    void loadReferenceFrom();
    void saveReferenceAs();

    dds::generator::Generator &generator_;
    GeneratorOutlet outlet_;
    dds::measure::DetectorOptions detectorOptions_;
    State state_ = State::Idle;
    std::optional<ResponseSetup> setup_;   // the shown run's
    std::optional<ResponseSetup> pending_; // a Start's, while its detector opens
    QFutureWatcher<std::shared_ptr<Opened>> *opening_ = nullptr;
    std::unique_ptr<dds::response::ResponseRun> run_;
    dds::measure::Detector *detector_ = nullptr; // the run's, for Stop's cancel
    std::vector<dds::response::Measurement> points_;
    // The last run that measured every point of its plan, raw (without a reference).
    std::optional<std::vector<dds::response::Measurement>> complete_;
    std::optional<dds::response::Reference> reference_;
    QString referenceSource_;
    ResponseQuantity shown_ = ResponseQuantity::Level;
    std::optional<std::size_t> marked_;
    bool statusIsError_ = false;

    QLineEdit *start_;
    QLineEdit *stop_;
    QLineEdit *pointsField_;
    QCheckBox *log_;
    QLineEdit *power_;
    QLineEdit *meter_;
    QLineEdit *settle_;
    QLineEdit *average_;
    QPushButton *startButton_;
    QPushButton *stopButton_;
    QPushButton *storeButton_;
    QPushButton *saveReferenceButton_;
    QPushButton *clearReferenceButton_;
    QRadioButton *levelButton_;
    QRadioButton *responseButton_;
    dds::plot::PlotWidget *plot_;
    QLabel *readout_;
    QLabel *status_;
    QLabel *referenceLabel_;
};
