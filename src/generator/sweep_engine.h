// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_outline.h"
#include "control/sweep_page.h"
#include "control/sweep_plan.h"
#include "device/writer_handle.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QSocketNotifier;

namespace dds::device {
class WireLog;
}

namespace dds::generator {

// Who calls tick(): the engine's own thread at each deadline, or the caller alone (tests
// that step a sweep by hand).
enum class SweepPacing { Thread, Caller };

// The running sweep: the start point at once, then one point per interval by the Sweep page's
// rule (control::sweepTick: its wrap before the stop), each handed to the device's writer
// queue as a sweep point, which a newer one replaces while it waits for a slow device.
//
// With Thread pacing one thread sleeps to absolute deadlines (a timerfd): deadline k is
// start + k intervals, so a late wake-up never moves the points after it, and a point that
// missed its slot by a whole interval is not sent twice. The thread asks for a real-time
// priority, for itself and for the writer thread that carries its points (see
// realtime_priority.h), and goes on at normal priority when it gets none.
//
// Its public functions are for the main thread; the signals come on the main thread.
class SweepEngine : public QObject {
    Q_OBJECT
public:
    explicit SweepEngine(SweepPacing pacing = SweepPacing::Thread,
                         std::shared_ptr<device::WireLog> wireLog = nullptr,
                         QObject *parent = nullptr);
    ~SweepEngine() override;

    // Where points go: the held generator's writer queue, or an empty handle (no generator:
    // the sweep runs on and sends nothing, as the window's does).
    void setOutlet(device::WriterHandle outlet);

    // Start as the page's Start button: validates the fields (control::sweepStart) and, when
    // they give an interval and a point, runs from the fields as validated and sends the start
    // point at once. Started while running, it keeps its rhythm when the interval is the same
    // and goes back to the start frequency. With an error nothing changes and nothing is sent.
    control::SweepStartResult start(const control::SweepInputs &inputs);
    // Runs a sweep worked out beforehand (control::planSweep): its first point at once, each
    // next one the dwell of the one before later, run after run; a sweep with a number of
    // runs stops by itself after its last point. Replaces whatever sweep runs.
    void startPlan(control::SweepPlan plan);
    // No point is handed over after this returns, and one still waiting is dropped.
    void stop();
    // Ends the sweep by itself once this many points have been sent since its start, the
    // start point included, leaving them to be written (dds-ctl sweep --count); then
    // stopped comes after the last point's pointSent. 0: no end. Kept for later starts.
    void setPointLimit(std::int64_t points);
    // The next point now, as at a deadline (the window's sweep timer slot; tests).
    void tick();
    // Runs queue with no point handed over meanwhile, so that the reports it queues go out
    // together (a PLL Set during a sweep). queue must not call back into the engine.
    void withPointsHeld(const std::function<void()> &queue);

    bool isActive() const;
    // The running sweep ends by itself (a number of runs, or the point limit).
    bool hasEnd() const;
    int interval() const;            // ms; 0 before the first start
    double currentFrequency() const; // MHz, the last point sent; 0 before the first start
    std::int64_t pointsSent() const; // since the last start, the start point included
    // The fields the sweep runs from, as validated at its start.
    control::SweepInputs inputs() const;
    // What the sweep is, for whoever shows it: the plan's kind ("list sweep, 20 points"), or
    // empty for the Sweep page's own.
    QString kind() const;
    // What priority the pacing thread got ("SCHED_FIFO 20 (set directly)", "normal (...)");
    // empty until it has asked, and with Caller pacing.
    QString priority() const;
    // What the running (or last) sweep is, worked out at its start; and where it is, as of
    // its last point sent. For whoever shows it: a point costs the pacing thread a copy of a
    // few numbers, and nothing is told beyond pointSent.
    const control::SweepOutline &outline() const { return outline_; }
    control::SweepPosition position() const;

Q_SIGNALS:
    void started(const dds::control::SweepInputs &fields);
    // A worked-out sweep started (startPlan); kind says what it is.
    void planStarted(const QString &kind);
    // The sweep ended: stopped, or a sweep with an end sent its last point.
    void stopped();
    // After a point was handed to the writer queue; always on the main thread.
    void pointSent(double megahertz, qint64 count);
    void priorityKnown(const QString &priority);

private:
    using Clock = std::chrono::steady_clock;
    // What the pacing thread tells the main thread: a point sent, and whether it ended the
    // sweep.
    struct PacedNote {
        double megahertz;
        std::int64_t count;
        bool last;
    };
    static constexpr std::size_t MaxNotes = 1024;
    void tellMainThread(const PacedNote &note);
    void onNotified();
    void run();
    // With mutex_ held: the next point by the page's rule. Both return whether the point
    // sent was the last the point limit allows.
    bool advanceLocked();
    bool sendLocked(const protocol::OutputReport &report, double megahertz, int dwellMs,
                    std::int64_t millihertz, std::int32_t microwatts);
    // With mutex_ held: the point limit reached, or the plan's last point sent.
    bool endReachedLocked() const;
    void wakeThread();
    void boostWriter();

    const SweepPacing pacing_;
    std::shared_ptr<device::WireLog> wireLog_;

    mutable std::mutex mutex_;
    device::WriterHandle outlet_;
    bool running_ = false;
    bool quit_ = false;
    int interval_ = 0;
    Clock::time_point nextDeadline_{};
    control::SweepInputs inputs_;
    std::optional<control::SweepPlan> plan_; // a worked-out sweep; none: the page's
    std::optional<std::size_t> planPoints_;  // how many it sends; none: until stopped
    int currentDwell_ = 0;                   // ms from the point just sent to the next
    double current_ = 0;
    std::int64_t sent_ = 0;
    std::int64_t pointLimit_ = 0;
    // Which point of which run the next one sent is.
    std::int64_t runIndex_ = 0;
    std::int64_t run_ = 0;
    control::SweepPosition position_;
    QString priority_;
    int boostedWriter_ = 0;

    std::mutex notesMutex_;
    std::deque<PacedNote> notes_;
    QString priorityToTell_;
    int notifyFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;

    int timerFd_ = -1;
    int wakeFd_ = -1;
    std::thread thread_;

    control::SweepOutline outline_; // main thread only
};

} // namespace dds::generator
