// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_plan.h"
#include "entry/result.h"
#include "measure/detector.h"
#include "response/measurement.h"
#include "response/reference_file.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dds::response {

// The generator's side of a run: takes one point's output report alone (no page's rule, so
// the status poll goes on and nothing else is sent) and tells, from the caller's event loop,
// once it is written, or why it was not.
class PointOutlet {
public:
    virtual ~PointOutlet() = default;
    virtual void write(const control::PlannedPoint &point,
                       std::function<void(dds::Outcome<std::string>)> written) = 0;
};

struct RunSettings {
    // After a point is written and the detector tuned, before the first reading.
    std::chrono::milliseconds settle{50};
    // Readings per point.
    int average = 1;
};

inline constexpr std::chrono::milliseconds DefaultSettle{50};
inline constexpr int MaxAverage = 10'000;
inline constexpr std::chrono::milliseconds MaxSettle{60'000};

// How a run ended. A failure names its side and, for the detector, the point.
struct RunEnd {
    enum class Kind { Completed, Stopped, DetectorFailed, GeneratorFailed };
    Kind kind = Kind::Completed;
    std::string message; // empty unless failed
};

// A frequency response measured point by point: for each point of the plan in order, the
// generator takes its output report; once written, the detector is tuned to it, the settle
// time passes, and the readings are taken and averaged. The readings run on a thread of the
// run's own, so the caller's thread (the window's) never waits on the detector; news comes
// as signals on the thread the run lives on. Every point's report is written before any
// reading of it, and nothing is sent while a point is read.
class ResponseRun : public QObject {
    Q_OBJECT
public:
    ResponseRun(std::vector<control::PlannedPoint> plan, RunSettings settings, PointOutlet &outlet,
                std::unique_ptr<measure::Detector> detector, QObject *parent = nullptr);
    // Waits for a reading under way (bounded by the detector's own wait).
    ~ResponseRun() override;

    // With a reference checked against the plan: each point then carries its response.
    void setReference(Reference reference);

    void start();
    // No point after this one; a reading under way is dropped. finished(Stopped) at once.
    void stop();
    bool running() const { return running_; }

    const std::vector<control::PlannedPoint> &plan() const { return plan_; }
    // The points measured so far, in the plan's order.
    const std::vector<Measurement> &measured() const { return measured_; }
    std::string detectorName() const;

Q_SIGNALS:
    // Point `index` (from 0) has been written to the generator; its readings follow.
    void pointWritten(qsizetype index);
    // Point `index` is measured: measured()[index].
    void pointMeasured(qsizetype index);
    void finished(const dds::response::RunEnd &end);

private:
    // Waits that a stop cuts short.
    class Stopper {
    public:
        // False when stopped before the deadline.
        bool sleepUntil(std::chrono::steady_clock::time_point deadline);
        void stop();
        void reset();
        bool stopped() const;

    private:
        mutable std::mutex mutex_;
        std::condition_variable wake_;
        bool stopped_ = false;
    };

    void writeNext();
    void written(std::size_t index, dds::Outcome<std::string> outcome);
    // On the reading thread.
    dds::Result<Level> readPoint(std::size_t index);
    void readingDone(std::size_t index, dds::Result<Level> level);
    void end(RunEnd::Kind kind, std::string message = {});

    std::vector<control::PlannedPoint> plan_;
    RunSettings settings_;
    PointOutlet &outlet_;
    std::unique_ptr<measure::Detector> detector_;
    std::optional<Reference> reference_;
    std::vector<Measurement> measured_;
    bool running_ = false;
    // Which start a late answer belongs to.
    unsigned generation_ = 0;
    Stopper stopper_;
    // The reading thread: one job at a time, each posting its result to the run's thread.
    class ReadingThread;
    std::unique_ptr<ReadingThread> reading_;
};

// "point 3 (12.5 MHz)", as errors name a point (index from 0).
std::string pointName(std::size_t index, std::int64_t millihertz);

} // namespace dds::response

Q_DECLARE_METATYPE(dds::response::RunEnd)
