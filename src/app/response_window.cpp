// SPDX-License-Identifier: MIT
#include "app/response_window.h"

#include "app/exception_display.h"
#include "generator/generator.h"
#include "plot/plot_file.h"
#include "plot/plot_widget.h"
#include "response/response_csv.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTime>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>
#include <utility>

using namespace dds;

// Runs a frequency response measurement from a window: start() checks the fields and opens the
// detector on a worker thread, detectorOpened() builds the run, pointMeasured() copies its points
// into the view, and finished() brings the window back to idle. The state moves from Idle to
// Opening to Measuring and back, and setState() fits the controls to it. A new run's setup waits
// in pending_ until its detector is open, so the last run stays on view until then. A reference is
// kept apart from the points and joined to them when it fits their plan.
struct ResponseWindow::Opened {
    dds::Result<std::unique_ptr<measure::Detector>> detector;
};

namespace {

const QString CsvFilter = QStringLiteral("CSV files (*.csv);;All files (*)");
const QString PngFilter = QStringLiteral("PNG images (*.png);;All files (*)");
const QString SvgFilter = QStringLiteral("SVG drawings (*.svg);;All files (*)");
const QString MeterPlaceholder =
    QStringLiteral("scpi://HOST[:PORT], usbtmc:/dev/usbtmc0 or tinysa:/dev/ttyACM0");
const QColor ErrorColor(0xb0, 0x20, 0x20);
constexpr QSize InitialSize{760, 620};
constexpr int NumberFieldWidth = 90;

// Lets the button handlers treat a refusal like any other error: it becomes an exception inside
// the runGuarded() call around them.
void raiseIfRefused(const dds::Outcome<> &done) {
    if (!done)
        throw std::runtime_error(done.error());
}

QString text(const std::string &value) {
    return QString::fromStdString(value);
}

// The file replaced whole or not at all.
dds::Outcome<> writeText(const QString &path, const std::string &content) {
    // QSaveFile writes to a temporary file and puts it in place only in commit(). Returning before
    // that, after a failed open or a short write, leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(content.data(), static_cast<qint64>(content.size())) !=
            static_cast<qint64>(content.size()) ||
        !file.commit())
        return dds::Refused{"cannot write " + path.toStdString() + ": " +
                            file.errorString().toStdString()};
    return dds::Done{};
}

// The points as measured, without a reference's columns.
std::vector<response::Measurement> raw(std::vector<response::Measurement> points) {
    // The list came in by value, so a caller that passes its points without moving them keeps
    // their reference columns.
    for (response::Measurement &point : points) {
        point.referenceDbm.reset();
        point.responseDb.reset();
    }
    return points;
}

bool anyReference(const std::vector<response::Measurement> &points) {
    for (const response::Measurement &point : points)
        if (point.referenceDbm)
            return true;
    return false;
}

// Turns a measured run into a reference: for each point its frequency, the power it was set to
// (converted from microwatts to dBm) and the level that was read.
response::Reference referenceOf(const std::vector<response::Measurement> &points) {
    response::Reference reference;
    for (const response::Measurement &point : points)
        reference.push_back({point.millihertz, response::dbmOf(point.microwatts), point.levelDbm});
    return reference;
}

// Rebuilds enough of a plan from measured points for checkReference() to compare them with a
// reference. Only frequency and power come from the points.
std::vector<control::PlannedPoint> planOf(const std::vector<response::Measurement> &points) {
    std::vector<control::PlannedPoint> plan;
    for (const response::Measurement &point : points)
        plan.push_back({point.millihertz, point.microwatts, 0, {}});
    return plan;
}

QLineEdit *numberField(QWidget *parent, const char *name) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setMaximumWidth(NumberFieldWidth);
    return field;
}

} // namespace

ResponseWindow::ResponseWindow(generator::Generator &generator, QWidget *parent)
    : QWidget(parent, Qt::Window), generator_(generator), outlet_(generator),
      start_(numberField(this, "ResponseStart")), stop_(numberField(this, "ResponseStop")),
      pointsField_(numberField(this, "ResponsePoints")),
      log_(new QCheckBox(QStringLiteral("&Logarithmic"), this)),
      power_(numberField(this, "ResponsePower")), meter_(new QLineEdit(this)),
      settle_(numberField(this, "ResponseSettle")), average_(numberField(this, "ResponseAverage")),
      startButton_(new QPushButton(QStringLiteral("S&tart"), this)),
      stopButton_(new QPushButton(QStringLiteral("Sto&p"), this)),
      storeButton_(new QPushButton(QStringLiteral("Store &reference"), this)),
      saveReferenceButton_(new QPushButton(QStringLiteral("Save run as reference\u2026"), this)),
      clearReferenceButton_(new QPushButton(QStringLiteral("Clear"), this)),
      levelButton_(new QRadioButton(QStringLiteral("Le&vel (dBm)"), this)),
      responseButton_(new QRadioButton(QStringLiteral("Res&ponse (dB)"), this)),
      plot_(new plot::PlotWidget(this)), readout_(new QLabel(this)), status_(new QLabel(this)),
      referenceLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("ResponseWindow"));
    setWindowTitle(QStringLiteral("Frequency response"));
    buildLayout();
    // Fills in the defaults of ResponseInputs before textChanged is connected, so the fields do
    // not each cause a redraw; the constructor draws once at its end.
    setInputs({});

    // The handlers run inside runGuarded() because an exception must not travel out of a slot into
    // Qt's event loop.
    connect(startButton_, &QPushButton::clicked, this, [this] { runGuarded([this] { start(); }); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { runGuarded([this] { stop(); }); });
    connect(storeButton_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { raiseIfRefused(storeReference()); }); });
    connect(saveReferenceButton_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { saveReferenceAs(); }); });
    connect(clearReferenceButton_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { clearReference(); }); });
    // A switch toggles both radio buttons, one off and one on. Acting only on the one that went on
    // gives a single change of view.
    connect(levelButton_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setShown(ResponseQuantity::Level);
    });
    connect(responseButton_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setShown(ResponseQuantity::Response);
    });
    // The x position is passed on as hertz, the unit of the plot's x axis.
    connect(plot_, &plot::PlotWidget::pointerMoved, this, [this](double x, double) { pointAt(x); });
    connect(plot_, &plot::PlotWidget::pointerLeft, this, [this] { pointAt(std::nullopt); });
    // These fields and the log box shape the frequency axis, which follows them until a run has
    // points to show.
    for (QLineEdit *field : {start_, stop_, pointsField_})
        connect(field, &QLineEdit::textChanged, this, &ResponseWindow::followFields);
    connect(log_, &QCheckBox::toggled, this, &ResponseWindow::followFields);

    // Anything else that sends a sweep would put its points between the run's.
    const auto sweepStarted = [this] {
        if (running())
            stop(QStringLiteral("a sweep started"));
    };
    // So would a Set, from the window or a SCPI client.
    connect(&generator_, &generator::Generator::sweepStoppingSet, this, [this] {
        if (running())
            stop(QStringLiteral("a Set"));
    });
    connect(&generator_, &generator::Generator::sweepStarted, this, sweepStarted);
    connect(&generator_, &generator::Generator::sweepPlanStarted, this, sweepStarted);

    connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    resize(InitialSize);
    setState(State::Idle);
    showStatus(QStringLiteral("Connect the detector, give its URL and press Start."));
    showReference();
    redraw();
}

ResponseWindow::~ResponseWindow() {
    if (run_) {
        // Disconnected first, because stopping the run may report its end, and that must not call
        // into a window that is being destroyed. The detector is then cancelled so that a reading
        // under way does not hold up the stop.
        disconnect(run_.get(), nullptr, this, nullptr);
        if (detector_)
            detector_->cancel();
        run_->stop();
    }
}

void ResponseWindow::buildLayout() {
    meter_->setObjectName(QStringLiteral("ResponseDetector"));
    meter_->setPlaceholderText(MeterPlaceholder);
    log_->setObjectName(QStringLiteral("ResponseLog"));
    startButton_->setObjectName(QStringLiteral("ResponseStartButton"));
    stopButton_->setObjectName(QStringLiteral("ResponseStopButton"));
    storeButton_->setObjectName(QStringLiteral("ResponseStoreReference"));
    saveReferenceButton_->setObjectName(QStringLiteral("ResponseSaveReference"));
    clearReferenceButton_->setObjectName(QStringLiteral("ResponseClearReference"));
    levelButton_->setObjectName(QStringLiteral("ResponseShowLevel"));
    responseButton_->setObjectName(QStringLiteral("ResponseShowResponse"));
    plot_->setObjectName(QStringLiteral("ResponsePlot"));
    readout_->setObjectName(QStringLiteral("ResponseReadout"));
    status_->setObjectName(QStringLiteral("ResponseStatus"));
    referenceLabel_->setObjectName(QStringLiteral("ResponseReference"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The readout keeps its line while the pointer is off the plot, so nothing jumps.
    readout_->setMinimumHeight(readout_->fontMetrics().height());
    levelButton_->setChecked(true);
    // The group makes the two buttons exclusive, so checking one unchecks the other; setShown()
    // relies on this.
    auto *quantities = new QButtonGroup(this);
    quantities->addButton(levelButton_);
    quantities->addButton(responseButton_);

    auto *fields = new QGridLayout;
    int column = 0;
    // Each field takes three grid columns: caption, field and unit. Three calls fill columns 0 to
    // 8 of a row, which leaves column 9 for the log box in row 0.
    const auto add = [&](int row, const QString &caption, QWidget *field, const QString &unit,
                         int span = 1) {
        auto *label = new QLabel(caption, this);
        // The buddy makes the caption's shortcut letter move the focus to the field.
        label->setBuddy(field);
        fields->addWidget(label, row, column);
        fields->addWidget(field, row, column + 1, 1, span);
        if (!unit.isEmpty())
            fields->addWidget(new QLabel(unit, this), row, column + 1 + span);
        // Moves on by three even when there is no unit, so that the fields of different rows line
        // up.
        column += 3;
    };
    add(0, QStringLiteral("St&art"), start_, QStringLiteral("MHz"));
    add(0, QStringLiteral("St&op"), stop_, QStringLiteral("MHz"));
    add(0, QStringLiteral("Poi&nts"), pointsField_, {});
    fields->addWidget(log_, 0, column);
    column = 0;
    add(1, QStringLiteral("Po&wer"), power_, QStringLiteral("dBm"));
    add(1, QStringLiteral("&Settle"), settle_, QStringLiteral("ms"));
    add(1, QStringLiteral("Aver&age"), average_, QStringLiteral("readings"));
    column = 0;
    // With a span of 7 the detector's field covers columns 1 to 7, below the three fields of the
    // rows above.
    add(2, QStringLiteral("&Detector"), meter_, {}, 7);
    fields->setColumnStretch(9, 1);

    auto *runRow = new QHBoxLayout;
    startButton_->setAutoDefault(false);
    stopButton_->setAutoDefault(false);
    runRow->addWidget(startButton_);
    runRow->addWidget(stopButton_);
    runRow->addWidget(status_, 1);

    auto *loadReference = new QPushButton(QStringLiteral("Load reference\u2026"), this);
    loadReference->setObjectName(QStringLiteral("ResponseLoadReference"));
    connect(loadReference, &QPushButton::clicked, this,
            [this] { runGuarded([this] { loadReferenceFrom(); }); });
    auto *referenceRow = new QHBoxLayout;
    referenceRow->addWidget(referenceLabel_, 1);
    referenceRow->addWidget(storeButton_);
    referenceRow->addWidget(loadReference);
    referenceRow->addWidget(saveReferenceButton_);
    referenceRow->addWidget(clearReferenceButton_);

    auto *saveCsv = new QPushButton(QStringLiteral("Save CSV\u2026"), this);
    auto *savePng = new QPushButton(QStringLiteral("Save PNG\u2026"), this);
    auto *saveSvg = new QPushButton(QStringLiteral("Save SVG\u2026"), this);
    saveCsv->setObjectName(QStringLiteral("ResponseSaveCsv"));
    savePng->setObjectName(QStringLiteral("ResponseSavePng"));
    saveSvg->setObjectName(QStringLiteral("ResponseSaveSvg"));
    connect(saveCsv, &QPushButton::clicked, this, [this] { runGuarded([this] { saveCsvAs(); }); });
    connect(savePng, &QPushButton::clicked, this, [this] { runGuarded([this] { savePngAs(); }); });
    connect(saveSvg, &QPushButton::clicked, this, [this] { runGuarded([this] { saveSvgAs(); }); });
    auto *showRow = new QHBoxLayout;
    showRow->addWidget(new QLabel(QStringLiteral("Show:"), this));
    showRow->addWidget(levelButton_);
    showRow->addWidget(responseButton_);
    showRow->addStretch();
    showRow->addWidget(saveCsv);
    showRow->addWidget(savePng);
    showRow->addWidget(saveSvg);
    // Has to follow the creation of the last button, since findChildren() returns only the
    // children that exist when it is called.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plot_, 1);
    layout->addWidget(readout_);
    layout->addLayout(showRow);
    layout->addLayout(fields);
    layout->addLayout(runRow);
    layout->addLayout(referenceRow);
}

// The values are listed in the order in which ResponseInputs declares its fields, and must stay
// so: most are strings, so a swapped pair would still compile. Only the detector's URL is trimmed
// here.
ResponseInputs ResponseWindow::inputs() const {
    return {start_->text().toStdString(),       stop_->text().toStdString(),
            pointsField_->text().toStdString(), log_->isChecked(),
            power_->text().toStdString(),       meter_->text().trimmed().toStdString(),
            settle_->text().toStdString(),      average_->text().toStdString()};
}

void ResponseWindow::setInputs(const ResponseInputs &inputs) {
    start_->setText(text(inputs.start));
    stop_->setText(text(inputs.stop));
    pointsField_->setText(text(inputs.points));
    log_->setChecked(inputs.log);
    power_->setText(text(inputs.power));
    meter_->setText(text(inputs.meter));
    settle_->setText(text(inputs.settle));
    average_->setText(text(inputs.average));
}

// Takes effect at the next start(), which hands the worker thread its own copy.
void ResponseWindow::setDetectorOptions(const measure::DetectorOptions &options) {
    detectorOptions_ = options;
}

// Checks everything before it changes anything: the fields, the generator's connection, its
// readiness to follow a sweep, and the reference. A refusal at any of these shows one line and
// leaves the last run and the idle state as they were. A call while a run is under way does
// nothing.
void ResponseWindow::start() {
    if (running())
        return;
    const QString refused = QStringLiteral("Not started: %1");
    Result<ResponseSetup> setup = responseSetup(inputs());
    if (!setup) {
        showStatus(refused.arg(text(setup.error())), true);
        return;
    }
    if (!generator_.isConnected()) {
        showStatus(refused.arg(QStringLiteral("no generator is connected")), true);
        return;
    }
    if (!generator_.sweepStartAllowed()) {
        showStatus(refused.arg(QStringLiteral("the generator obeys its front panel (the Manual "
                                              "page's Control), so it would not follow the run")),
                   true);
        return;
    }
    // A reference has to match the plan, or the response would set levels against each other that
    // were taken under different conditions. Refusing here spares the user a whole run before
    // finding out.
    if (reference_) {
        const Outcome<> fits = response::checkReference(*reference_, setup->planned.plan,
                                                        referenceSource_.toStdString());
        if (!fits) {
            showStatus(
                refused.arg(text(fits.error()) + QStringLiteral("; clear it or measure its plan")),
                true);
            return;
        }
    }
    // The sweep's points would come between the run's.
    if (generator_.sweepRunning())
        generator_.stopSweep();

    // The last run stays in view until this one has its detector.
    pending_ = std::move(*setup);
    // Set before runStarted is emitted, so that whoever listens already finds the window in its
    // new state.
    setState(State::Opening);
    Q_EMIT runStarted(pending_->planned.plan);
    showStatus(QStringLiteral("Opening %1\u2026").arg(text(pending_->meter)));

    opening_ = new QFutureWatcher<std::shared_ptr<Opened>>(this);
    // Connected before setFuture(), so that a detector that opens at once cannot finish unnoticed.
    connect(opening_, &QFutureWatcherBase::finished, this,
            [this] { runGuarded([this] { detectorOpened(); }); });
    // The URL and the options are captured by value and the window not at all, so the worker can
    // outlast a stopped start or a closed window. The result travels in a shared_ptr because
    // QFutureWatcher::result() returns a copy, and the detector's unique_ptr cannot be copied.
    opening_->setFuture(QtConcurrent::run([url = pending_->meter, options = detectorOptions_] {
        return std::make_shared<Opened>(Opened{measure::openDetector(url, options)});
    }));
}

void ResponseWindow::detectorOpened() {
    // The shared result is taken first; the watcher can then go, by deleteLater() because this
    // call comes from its own signal.
    const std::shared_ptr<Opened> opened = opening_->result();
    opening_->deleteLater();
    opening_ = nullptr;
    if (state_ != State::Opening)
        return;
    // Only pending_ is dropped, so setup_ and points_ still show the run before.
    if (!opened->detector) {
        pending_.reset();
        setState(State::Idle);
        showStatus(text(opened->detector.error()), true);
        return;
    }
    // From here the new run replaces the old one. The points and the mark are cleared together,
    // because marked_ is an index into points_.
    setup_ = std::move(pending_);
    pending_.reset();
    points_.clear();
    marked_.reset();
    readout_->clear();
    // With a reference the response is what the run is for, so the view switches to it before the
    // first point comes in.
    if (reference_)
        setShown(ResponseQuantity::Response);
    redraw();
    // A plain pointer, kept so that stop() can cancel a reading. The run owns the detector from
    // the next statement on, so this pointer must be cleared whenever the run is let go, as
    // dropRun() does.
    detector_ = opened->detector->get();
    run_ = std::make_unique<response::ResponseRun>(setup_->planned.plan, setup_->settings, outlet_,
                                                   std::move(*opened->detector));
    if (reference_)
        run_->setReference(*reference_);
    // The index counts within the plan, so listeners get the planned point along with its
    // position.
    connect(run_.get(), &response::ResponseRun::pointWritten, this, [this](qsizetype index) {
        Q_EMIT pointSent(setup_->planned.plan[static_cast<std::size_t>(index)], index);
    });
    connect(run_.get(), &response::ResponseRun::pointMeasured, this,
            [this] { runGuarded([this] { pointMeasured(); }); });
    connect(run_.get(), &response::ResponseRun::finished, this,
            [this](const response::RunEnd &end) { runGuarded([&] { finished(end); }); });
    setState(State::Measuring);
    showStatus(QStringLiteral("Measuring with %1: %2 points")
                   .arg(text(run_->detectorName()))
                   .arg(setup_->planned.plan.size()));
    // Started last, once the signals are connected, the reference is handed over and the state is
    // set, so that nothing the run reports early is missed.
    run_->start();
}

void ResponseWindow::pointMeasured() {
    const std::vector<response::Measurement> &measured = run_->measured();
    // Copies every point not yet held, using the size as the next index: with 4 held and 6
    // measured, it adds numbers 4 and 5. The copies outlast the run, which is dropped when it
    // ends.
    while (points_.size() < measured.size())
        points_.push_back(measured[points_.size()]);
    showStatus(QStringLiteral("Point %1 of %2: %3")
                   .arg(points_.size())
                   .arg(setup_->planned.plan.size())
                   .arg(readoutText(points_.back())));
    redraw();
}

void ResponseWindow::finished(const response::RunEnd &end) {
    using Kind = response::RunEnd::Kind;
    const QString counted =
        QStringLiteral("%1 of %2 points").arg(points_.size()).arg(setup_->planned.plan.size());
    switch (end.kind) {
    case Kind::Completed:
        // Only a whole run may become a reference, so it is kept apart from points_ and without
        // reference columns. A later run that stops short leaves it in place. It has to be set
        // before setState() below, which enables the store and save buttons by it.
        complete_ = raw(points_);
        showStatus(QStringLiteral("Measured %1 points with %2")
                       .arg(points_.size())
                       .arg(text(run_->detectorName())));
        break;
    case Kind::Stopped:
        // Shown by stop(), which knows who stopped it.
        break;
    case Kind::DetectorFailed:
        // The count is filled into the short suffix before it is joined to the message, so a
        // percent sign in the detector's own words is not taken for a placeholder.
        showStatus(text(end.message) + QStringLiteral(" (%1 kept)").arg(counted), true);
        break;
    case Kind::GeneratorFailed: {
        // One entry is held for each measured point, so the size is also the index of the point
        // that failed: with 3 kept, it is index 3, the fourth of the plan.
        const std::size_t index = points_.size();
        // The three texts are filled in by one arg() call, so a placeholder that happens to stand
        // in the message is not replaced in turn.
        showStatus(
            QStringLiteral("generator: %1: %2 (%3 kept)")
                .arg(text(response::pointName(index, setup_->planned.plan[index].millihertz)),
                     text(end.message), counted),
            true);
        break;
    }
    }
    setState(State::Idle);
    // Comes after the cases above, which still ask the run for its detector's name.
    dropRun();
    redraw();
}

// Ends a run in either phase. While the detector is opening there is no run yet, so the window
// goes idle right here; while measuring, the run is asked to stop and finished() does the rest. An
// idle window is left alone.
void ResponseWindow::stop(const QString &why) {
    const QString by = why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why);
    if (state_ == State::Opening) {
        if (opening_) {
            // The detector still opening closes on its own thread once it has.
            disconnect(opening_, nullptr, this, nullptr);
            opening_->deleteLater();
            opening_ = nullptr;
        }
        pending_.reset();
        setState(State::Idle);
        showStatus(QStringLiteral("Stopped before the first point") + by);
        return;
    }
    if (state_ != State::Measuring || !run_)
        return;
    // Written before the run is stopped, because finished() leaves the status line alone for a
    // stopped run.
    showStatus(QStringLiteral("Stopped after %1 of %2 points")
                   .arg(points_.size())
                   .arg(setup_->planned.plan.size()) +
               by);
    // A reading under way ends now rather than after the detector's timeout; its failure
    // comes after the stop, so it is no failure of the run.
    if (detector_)
        detector_->cancel();
    // Nothing may use run_ after this call: finished() can be called from within it, and that lets
    // the run go.
    run_->stop();
}

// Called while the run's own finished signal is being delivered, so the object may not be deleted
// on the spot. Ownership is released and deleteLater() frees it from the event loop. The
// detector's pointer goes first, since the detector belongs to the run.
void ResponseWindow::dropRun() {
    detector_ = nullptr;
    if (run_)
        run_.release()->deleteLater();
}

void ResponseWindow::setState(State state) {
    const bool wasRunning = running();
    state_ = state;
    const bool idle = state == State::Idle;
    // The fields are locked during a run so that they keep showing what it was started with. The
    // list names QWidget because line edits and a check box have no closer type in common.
    for (QWidget *field : std::initializer_list<QWidget *>{start_, stop_, pointsField_, log_,
                                                           power_, meter_, settle_, average_})
        field->setEnabled(idle);
    startButton_->setEnabled(idle);
    stopButton_->setEnabled(!idle);
    storeButton_->setEnabled(idle && complete_.has_value());
    saveReferenceButton_->setEnabled(idle && complete_.has_value());
    // Compares the answer before and after the change, so listeners hear of a start and an end but
    // not of a step that leaves running() the same.
    if (wasRunning != running())
        Q_EMIT runningChanged(running());
}

QString ResponseWindow::statusText() const {
    return status_->text();
}

QString ResponseWindow::readout() const {
    return readout_->text();
}

QString ResponseWindow::referenceText() const {
    return referenceLabel_->text();
}

void ResponseWindow::showStatus(const QString &line, bool error) {
    statusIsError_ = error;
    status_->setText(line);
    QPalette palette = status_->palette();
    // The normal colour is taken from the window's palette, not the label's, which may still hold
    // the red of an earlier error.
    palette.setColor(QPalette::WindowText,
                     error ? ErrorColor : this->palette().color(QPalette::WindowText));
    status_->setPalette(palette);
}

void ResponseWindow::showReference() {
    referenceLabel_->setText(
        reference_ ? QStringLiteral("Reference: %1, %2 points")
                         .arg(referenceSource_)
                         .arg(reference_->size())
                   : QStringLiteral("Reference: none (the response needs a through-path run)"));
    clearReferenceButton_->setEnabled(reference_.has_value());
    storeButton_->setEnabled(!running() && complete_.has_value());
    saveReferenceButton_->setEnabled(!running() && complete_.has_value());
    // The response can be shown when some point already has a reference, or when a run is under
    // way with one set, even before its first point.
    responseButton_->setEnabled(anyReference(points_) || (reference_ && running()));
    // When the response has just become unavailable, the view falls back to the level, so that it
    // does not stay on a quantity the user cannot select.
    if (!responseButton_->isEnabled() && shown_ == ResponseQuantity::Response)
        setShown(ResponseQuantity::Level);
}

// Takes a new reference and the words that say where it came from. During a run the points are
// left untouched; when idle, the points on view are recalculated if they match the reference in
// checkReference().
void ResponseWindow::setReference(response::Reference reference, QString source) {
    reference_ = std::move(reference);
    referenceSource_ = std::move(source);
    // The points shown get its level and their response where they were taken on its plan.
    if (!running() && !points_.empty() &&
        response::checkReference(*reference_, planOf(points_), referenceSource_.toStdString())) {
        response::applyReference(points_, *reference_);
        // Only noted here. The button has to be enabled by showReference() first, and setShown()
        // below then checks it and redraws.
        shown_ = ResponseQuantity::Response;
    }
    showReference();
    setShown(shown_);
}

dds::Outcome<> ResponseWindow::storeReference() {
    // Refused during a run even if an earlier whole run is held, which matches the button's
    // disabled state.
    if (running() || !complete_)
        return dds::Refused{std::string("no whole run to store as the reference")};
    setReference(referenceOf(*complete_),
                 QStringLiteral("the run of %1")
                     .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    return dds::Done{};
}

dds::Outcome<> ResponseWindow::loadReference(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return dds::Refused{"cannot read " + path.toStdString() + ": " +
                            file.errorString().toStdString()};
    // The bare file name serves both as the source in the parser's messages and as the label in
    // the window.
    const QString name = QFileInfo(path).fileName();
    Result<response::Reference> reference =
        response::readReference(file.readAll().toStdString(), name.toStdString());
    // Returns before setReference(), so a file that cannot be read as a reference leaves the
    // current one in place.
    if (!reference)
        return dds::Refused{reference.error()};
    setReference(std::move(*reference), name);
    return dds::Done{};
}

dds::Outcome<> ResponseWindow::saveReference(const QString &path) const {
    if (!complete_)
        return dds::Refused{std::string("no whole run to save as a reference")};
    // Writes the last whole run, which need not be the one on view: after a stopped run, points_
    // holds the partial run and complete_ still the earlier one.
    return writeText(path, response::referenceText(*complete_));
}

void ResponseWindow::clearReference() {
    reference_.reset();
    referenceSource_.clear();
    // When idle, the points lose their reference level and response with it. Points of a run under
    // way are kept as they are, because the run was given its own reference at the start.
    if (!running())
        points_ = raw(std::move(points_));
    showReference();
    redraw();
}

// Checking the button emits toggled, which calls this method once more with the same value. That
// second call finds the button already checked and emits nothing, so it ends there.
void ResponseWindow::setShown(ResponseQuantity shown) {
    shown_ = shown;
    (shown == ResponseQuantity::Response ? responseButton_ : levelButton_)->setChecked(true);
    redraw();
}

const plot::PlotData &ResponseWindow::plotData() const {
    return plot_->data();
}

ResponseWindow::Plotted ResponseWindow::plotted() const {
    Plotted plotted;
    plotted.options.shown = shown_;
    plotted.options.marked = marked_;
    // Holds the plan made from the fields for as long as the pointer below may refer to it; the
    // result it is moved from ends with the if statement.
    std::optional<ResponsePlan> fromFields;
    const ResponsePlan *planned = setup_ ? &setup_->planned : nullptr;
    // Before the first run the axis follows the fields, where they make a plan.
    if (!planned) {
        // Fields that make no plan are not reported here, since this runs while the user is
        // typing. The plot then simply has no planned points.
        if (Result<ResponsePlan> typed = responsePlan(inputs()))
            planned = &fromFields.emplace(std::move(*typed));
    }
    if (planned) {
        plotted.options.logFrequency = planned->log;
        plotted.plan = planned->plan;
    }
    return plotted;
}

plot::PlotData ResponseWindow::plotOf(const Plotted &plotted) const {
    return plot::responsePlot(plotted.plan, points_, plotted.options);
}

void ResponseWindow::redraw() {
    // The button is brought up to date with each redraw, because arriving points and a cleared
    // list change whether there is a response to show.
    responseButton_->setEnabled(anyReference(points_) || (reference_ && running()));
    plot_->setData(plotOf(plotted()));
}

void ResponseWindow::followFields() {
    if (!running() && points_.empty()) {
        // A run stopped before its first point leaves its setup behind. Dropping it lets plotted()
        // plan from the fields again, so the axis follows what is typed.
        setup_.reset();
        redraw();
    }
}

void ResponseWindow::pointAt(std::optional<double> hertz) {
    // Uses the same axis scale as the plot, so the point found is the one that looks nearest on
    // the screen.
    const std::optional<std::size_t> nearest =
        hertz ? nearestPoint(points_, *hertz, plotted().options.logFrequency) : std::nullopt;
    // The pointer moves far more often than the nearest point changes, and this keeps those moves
    // from rebuilding the plot.
    if (nearest == marked_)
        return;
    marked_ = nearest;
    readout_->setText(nearest ? readoutText(points_[*nearest]) : QString());
    redraw();
}

dds::Outcome<> ResponseWindow::saveCsv(const QString &path) const {
    // The reference columns are written only when at least one point has a reference.
    return writeText(path, response::responseCsv(points_, anyReference(points_)));
}

// Without the pointer's mark: a file shows the run.
plot::PlotData ResponseWindow::fileData() const {
    Plotted plotted = this->plotted();
    plotted.options.marked.reset();
    return plotOf(plotted);
}

dds::Outcome<> ResponseWindow::savePng(const QString &path) const {
    // Drawn from the plot's data at a fixed size, so the window's size has no effect on the file.
    return plot::savePng(path, fileData(), FileSize);
}

dds::Outcome<> ResponseWindow::saveSvg(const QString &path) const {
    return plot::saveSvg(path, fileData(), FileSize);
}

void ResponseWindow::saveCsvAs() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the response"),
                                                      QStringLiteral("response.csv"), CsvFilter);
    // Cancelling the dialog gives an empty path, and then nothing is written and no error shown.
    if (!path.isEmpty())
        raiseIfRefused(saveCsv(path));
}

void ResponseWindow::savePngAs() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the plot"),
                                                      QStringLiteral("response.png"), PngFilter);
    if (!path.isEmpty())
        raiseIfRefused(savePng(path));
}

void ResponseWindow::saveSvgAs() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the plot"),
                                                      QStringLiteral("response.svg"), SvgFilter);
    if (!path.isEmpty())
        raiseIfRefused(saveSvg(path));
}

void ResponseWindow::loadReferenceFrom() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Load a reference"),
                                                      QString(), CsvFilter);
    if (!path.isEmpty())
        raiseIfRefused(loadReference(path));
}

void ResponseWindow::saveReferenceAs() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save the run as a reference"), QStringLiteral("thru.csv"), CsvFilter);
    if (!path.isEmpty())
        raiseIfRefused(saveReference(path));
}

// A run nobody can see is stopped; the window only hides, so its fields and points stay.
void ResponseWindow::closeEvent(QCloseEvent *event) {
    // Stopped with a reason, so the status line tells why when the window is opened again.
    if (running())
        stop(QStringLiteral("the window was closed"));
    QWidget::closeEvent(event);
}
