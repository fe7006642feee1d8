// SPDX-License-Identifier: MIT
#include "response/response_run.h"

#include <charconv>

namespace dds::response {

namespace {

// Runs the measurement as a loop across two threads. writeNext() hands a point to the outlet,
// written() queues readPoint() on the reading thread, and its result is queued back to
// readingDone(), which stores it and calls writeNext() again. The size of measured_ is therefore
// the index of the next point. An answer carries the generation_ it was asked under and is dropped
// if that has changed or the run has ended. stopper_ carries a stop across to the reading thread.
constexpr double MillihertzPerMegahertz = 1e9;
constexpr double MillihertzPerHertz = 1e3;

// Gives the shortest text that reads back as the same double, with a point whatever the locale:
// 12500000000 becomes "12.5".
std::string megahertz(std::int64_t millihertz) {
    char buffer[64];
    const auto [end, error] = std::to_chars(
        buffer, buffer + sizeof buffer, static_cast<double>(millihertz) / MillihertzPerMegahertz);
    return error == std::errc{} ? std::string(buffer, end) : std::to_string(millihertz) + " m";
}

} // namespace

std::string pointName(std::size_t index, std::int64_t millihertz) {
    return "point " + std::to_string(index + 1) + " (" + megahertz(millihertz) + " MHz)";
}

bool ResponseRun::Stopper::sleepUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakes and a stop that came before the wait began. wait_until
    // returns its final value, true when stopped, hence the negation.
    return !wake_.wait_until(lock, deadline, [this] { return stopped_; });
}

void ResponseRun::Stopper::stop() {
    {
        // Changing the flag under the mutex keeps a stop from slipping in between a waiter's check
        // of it and its going to sleep, where the notification would be lost.
        const std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

void ResponseRun::Stopper::reset() {
    const std::lock_guard lock(mutex_);
    stopped_ = false;
}

bool ResponseRun::Stopper::stopped() const {
    const std::lock_guard lock(mutex_);
    return stopped_;
}

ResponseRun::ResponseRun(std::vector<control::PlannedPoint> plan, RunSettings settings,
                         PointOutlet &outlet, std::unique_ptr<measure::Detector> detector,
                         QObject *parent)
    : QObject(parent), plan_(std::move(plan)), settings_(settings), outlet_(outlet),
      detector_(std::move(detector)), reader_(new QObject) {
    // A queued connection to finished() can carry a RunEnd only once the type is registered.
    qRegisterMetaType<dds::response::RunEnd>();
    // The reader has no parent because Qt does not move an object with a parent to another thread.
    // It does no work itself; calls queued to it run on this thread.
    reader_->moveToThread(&readingThread_);
    readingThread_.setObjectName(QStringLiteral("response readings"));
    readingThread_.start();
}

ResponseRun::~ResponseRun() {
    // The order matters: the stop ends a settle wait or the averaging loop early, and wait() then
    // lets the current job return. Queued jobs hold a plain pointer to this run, so the thread
    // must have finished before the members go.
    stopper_.stop();
    readingThread_.quit();
    readingThread_.wait();
    delete reader_;
}

void ResponseRun::setReference(Reference reference) {
    reference_ = std::move(reference);
}

std::string ResponseRun::detectorName() const {
    return detector_ ? detector_->name() : std::string("no detector");
}

void ResponseRun::start() {
    if (running_)
        return;
    // A stop leaves the flag set, and without this reset the first readPoint() of the new run
    // would give up at once.
    stopper_.reset();
    measured_.clear();
    running_ = true;
    // A new number makes answers still on their way from an earlier run fail the comparison, even
    // though running_ is true again.
    ++generation_;
    writeNext();
}

void ResponseRun::stop() {
    if (!running_)
        return;
    stopper_.stop();
    end(RunEnd::Kind::Stopped);
}

void ResponseRun::writeNext() {
    const std::size_t index = measured_.size();
    if (index >= plan_.size()) {
        end(RunEnd::Kind::Completed);
        return;
    }
    // The outlet may answer after the run has been destroyed, so the callback holds a QPointer and
    // tests it before touching any member.
    outlet_.write(plan_[index], [self = QPointer<ResponseRun>(this), generation = generation_,
                                 index](dds::Outcome<std::string> outcome) {
        if (!self || self->generation_ != generation || !self->running_)
            return;
        self->written(index, std::move(outcome));
    });
}

void ResponseRun::written(std::size_t index, dds::Outcome<std::string> outcome) {
    if (!outcome) {
        end(RunEnd::Kind::GeneratorFailed, outcome.error());
        return;
    }
    Q_EMIT pointWritten(static_cast<qsizetype>(index));
    QMetaObject::invokeMethod(
        reader_,
        [this, index, generation = generation_] {
            dds::Result<Level> level = readPoint(index);
            // Posting back keeps measured_ and running_ on the run's own thread. The check is made
            // on arrival, since a stop or a new start may have come while the result was queued.
            QMetaObject::invokeMethod(
                this,
                [this, index, generation, level = std::move(level)] {
                    if (generation == generation_ && running_)
                        readingDone(index, level);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

dds::Result<Level> ResponseRun::readPoint(std::size_t index) {
    const control::PlannedPoint &point = plan_[index];
    const auto failed = [&](std::string why) {
        // The detector's own line starts with its URL, which its name starts with too: said
        // once, "URL (IDENTITY): point 4 (3.98 MHz): 'MEAS:POW?': timeout after 2000 ms".
        const std::string name = detector_->name();
        // A name without " (" is taken whole, because find then gives npos. The 2 below is the
        // length of the ": " after the URL.
        const std::string url = name.substr(0, name.find(" ("));
        if (why.starts_with(url + ": "))
            why.erase(0, url.size() + 2);
        return dds::Refused{name + ": " + pointName(index, point.millihertz) + ": " + why};
    };
    if (!detector_)
        return dds::Refused{std::string("no detector")};
    if (const dds::Outcome<> tuned =
            detector_->tune(static_cast<double>(point.millihertz) / MillihertzPerHertz);
        !tuned)
        return failed(tuned.error());
    // Counted from the tune, so that a detector that retunes slowly has it too.
    if (!stopper_.sleepUntil(std::chrono::steady_clock::now() + settings_.settle))
        return dds::Refused{std::string("stopped")};
    std::vector<double> readings;
    for (int i = 0; i < settings_.average; ++i) {
        // Checked before each reading, so a stop during a long average costs at most the read()
        // already under way.
        if (stopper_.stopped())
            return dds::Refused{std::string("stopped")};
        const dds::Result<double> reading = detector_->read();
        if (!reading)
            return failed(reading.error());
        readings.push_back(*reading);
    }
    const std::optional<Level> level = levelOf(readings);
    if (!level)
        return failed("a reading that is no level");
    return *level;
}

void ResponseRun::readingDone(std::size_t index, dds::Result<Level> level) {
    if (!level) {
        end(RunEnd::Kind::DetectorFailed, level.error());
        return;
    }
    const control::PlannedPoint &point = plan_[index];
    Measurement measured{point.millihertz, point.microwatts, level->dbm, level->spreadDb, {}, {}};
    // A point beyond the end of the reference keeps its empty reference and response.
    if (reference_ && index < reference_->size())
        measured = withReference(measured, (*reference_)[index]);
    // Stored before the signal, so that a slot can already look up measured()[index], and before
    // writeNext(), which takes the next index from the size.
    measured_.push_back(measured);
    Q_EMIT pointMeasured(static_cast<qsizetype>(index));
    writeNext();
}

void ResponseRun::end(RunEnd::Kind kind, std::string message) {
    // Cleared before the signal, so that a slot called directly sees running() false and can start
    // the next run.
    running_ = false;
    Q_EMIT finished(RunEnd{kind, std::move(message)});
}

} // namespace dds::response
