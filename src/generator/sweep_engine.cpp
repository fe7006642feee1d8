// SPDX-License-Identifier: MIT
#include "generator/sweep_engine.h"

#include "device/wire_log.h"
#include "generator/realtime_priority.h"

#include <QSocketNotifier>

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace dds::generator {

namespace {

// Runs a frequency sweep by handing its points to the device's writer queue, from a thread of its
// own or whenever the caller ticks. start and startPlan set up the state, send the first point
// themselves and wake the thread; run then sends the later ones through advanceLocked and
// sendLocked, which also decides when the sweep ends. mutex_ guards the sweep's state, notesMutex_
// the news for the main thread, which onNotified turns into signals. Signals go out with neither
// lock held, so a receiver may call the engine back.
timespec toTimespec(std::chrono::steady_clock::time_point when) {
    const auto since =
        std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
    timespec spec{};
    // 2,500,000,000 ns becomes 2 s and 500,000,000 ns; the remainder keeps tv_nsec below one
    // second, as the timer requires.
    spec.tv_sec = static_cast<time_t>(since.count() / 1'000'000'000);
    spec.tv_nsec = static_cast<long>(since.count() % 1'000'000'000);
    return spec;
}

int currentThreadId() {
    // The kernel's thread id, which the scheduler call and RealtimeKit take; a pthread_t would not
    // do.
    return static_cast<int>(::syscall(SYS_gettid));
}

} // namespace

SweepEngine::SweepEngine(SweepPacing pacing, std::shared_ptr<device::WireLog> wireLog,
                         QObject *parent)
    : QObject(parent), pacing_(pacing), wireLog_(std::move(wireLog)) {
    // Lets the started signal carry its argument through a queued connection.
    qRegisterMetaType<dds::control::SweepInputs>();
    if (pacing_ != SweepPacing::Thread)
        return;
    // steady_clock is CLOCK_MONOTONIC, so its time points are the timer's absolute deadlines.
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    // The pacing thread's news reaches the main thread through a queue and an eventfd, which
    // ThreadSanitizer can follow (Qt's own event queue it cannot).
    notifyFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    notifier_ = std::make_unique<QSocketNotifier>(notifyFd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SweepEngine::onNotified);
    // Started last, since run uses the descriptors from its first moments.
    thread_ = std::thread([this] { run(); });
}

SweepEngine::~SweepEngine() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        running_ = false;
    }
    // With Caller pacing there is no thread. Otherwise the wake ends a poll that has no timeout,
    // and the thread then sees quit_ and returns; without it the join could wait forever.
    if (thread_.joinable()) {
        wakeThread();
        thread_.join();
    }
    // The notifier goes before its descriptor is closed, so it never watches a closed one.
    notifier_.reset();
    for (const int fd : {timerFd_, wakeFd_, notifyFd_}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void SweepEngine::setOutlet(device::WriterHandle outlet) {
    {
        std::lock_guard lock(mutex_);
        outlet_ = std::move(outlet);
    }
    wakeThread(); // raises the new writer's priority while a sweep runs
}

control::SweepStartResult SweepEngine::start(const control::SweepInputs &inputs) {
    control::SweepStartResult result = control::sweepStart(inputs);
    if (!result.interval || !result.point)
        return result;
    const control::SweepFields &f = result.fields;
    // sweepTick reads these texts again for each later point, so the validated ones are kept, not
    // the raw input.
    const control::SweepInputs taken{f.time.text, f.power.text, f.start.text, f.step.text,
                                     f.stop.text};
    double frequency = 0;
    std::int64_t count = 0;
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        // As a timer given the interval it has while on: the rhythm stays.
        const bool keepRhythm = running_ && interval_ == *result.interval;
        // Read before the plan is cleared below. A plan's deadline follows its own dwell times, so
        // a page sweep that replaces it begins a new rhythm.
        const bool wasPlan = plan_.has_value();
        plan_.reset();
        planPoints_.reset();
        inputs_ = taken;
        interval_ = *result.interval;
        // Set before sendLocked, which clears it again when the start point is already the last,
        // as with a point limit of 1.
        running_ = true;
        sent_ = 0;
        runIndex_ = 0;
        run_ = 0;
        last = sendLocked(result.point->report, result.point->frequency, interval_,
                          result.point->millihertz, result.point->microwatts);
        // With a 100 ms interval, a restart 30 ms after a point sends the start point now and the
        // next one 70 ms later, at the deadline already set.
        if (!keepRhythm || wasPlan)
            nextDeadline_ = Clock::now() + std::chrono::milliseconds(interval_);
        frequency = current_;
        count = sent_;
    }
    wakeThread();
    // Worked out once the start point is on its way, which it would otherwise wait for.
    outline_ = control::outlineOf(taken);
    Q_EMIT started(taken);
    Q_EMIT pointSent(frequency, count);
    if (last)
        Q_EMIT stopped();
    return result;
}

void SweepEngine::startPlan(control::SweepPlan plan) {
    // An empty plan leaves a running sweep untouched; advanceLocked divides by the cycle's size
    // and relies on it being above 0.
    if (plan.cycle.empty())
        return;
    double frequency = 0;
    std::int64_t count = 0;
    bool last = false;
    const QString kind = QString::fromStdString(plan.kind);
    // The kind, the outline and the point count are all taken before the plan is moved into plan_.
    control::SweepOutline outline = control::outlineOf(plan);
    {
        std::lock_guard lock(mutex_);
        planPoints_ = control::plannedPointCount(plan);
        plan_ = std::move(plan);
        interval_ = 0;
        running_ = true;
        sent_ = 0;
        runIndex_ = 0;
        run_ = 0;
        const control::PlannedPoint &first = plan_->cycle.front();
        // Millihertz to MHz: 10,000,000,000 / 1e9 is 10 MHz.
        last = sendLocked(first.report, static_cast<double>(first.millihertz) / 1e9, first.dwellMs,
                          first.millihertz, first.microwatts);
        // sendLocked has just set currentDwell_ to the first point's dwell, so the second point
        // follows after that time.
        nextDeadline_ = Clock::now() + std::chrono::milliseconds(currentDwell_);
        frequency = current_;
        count = sent_;
    }
    wakeThread();
    outline_ = std::move(outline);
    Q_EMIT planStarted(kind);
    Q_EMIT pointSent(frequency, count);
    if (last)
        Q_EMIT stopped();
}

void SweepEngine::stop() {
    {
        std::lock_guard lock(mutex_);
        // Cleared under the same lock as the drop below, so the pacing thread cannot hand over
        // another point between the two.
        running_ = false;
        // A point still queued for a slow device would otherwise land after the stop.
        outlet_.dropPending(protocol::WriteClass::SweepPoint);
    }
    // The thread finds running_ false and disarms its timer.
    wakeThread();
    Q_EMIT stopped();
}

void SweepEngine::withPointsHeld(const std::function<void()> &queue) {
    std::lock_guard lock(mutex_);
    queue();
}

void SweepEngine::setPointLimit(std::int64_t points) {
    // The limit is only checked when a point is sent, so a change made during a sweep takes effect
    // with the next point.
    std::lock_guard lock(mutex_);
    pointLimit_ = points;
}

void SweepEngine::tick() {
    double frequency = 0;
    std::int64_t count = 0;
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        last = advanceLocked();
        frequency = current_;
        count = sent_;
    }
    Q_EMIT pointSent(frequency, count);
    if (last)
        Q_EMIT stopped();
}

bool SweepEngine::advanceLocked() {
    if (plan_) {
        // Point k of the whole sweep is point k of the run, run after run.
        const auto &cycle = plan_->cycle;
        // sent_ counts the points already out, so it is also the index of the next. With 3 points
        // in the cycle and 7 sent, the next is index 1 of run 2, both counted from 0.
        const auto sent = static_cast<std::size_t>(sent_);
        runIndex_ = static_cast<std::int64_t>(sent % cycle.size());
        run_ = static_cast<std::int64_t>(sent / cycle.size());
        const control::PlannedPoint &next = cycle[static_cast<std::size_t>(runIndex_)];
        return sendLocked(next.report, static_cast<double>(next.millihertz) / 1e9, next.dwellMs,
                          next.millihertz, next.microwatts);
    }
    const control::SweepTickResult result = control::sweepTick(current_, inputs_);
    if (!result.point)
        return false;
    // The step is above 0, so only the wrap to the start keeps a point from rising.
    if (result.point->frequency > current_) {
        ++runIndex_;
    } else {
        runIndex_ = 0;
        ++run_;
    }
    return sendLocked(result.point->report, result.point->frequency, interval_,
                      result.point->millihertz, result.point->microwatts);
}

bool SweepEngine::sendLocked(const protocol::OutputReport &report, double megahertz, int dwellMs,
                             std::int64_t millihertz, std::int32_t microwatts) {
    current_ = megahertz;
    currentDwell_ = dwellMs;
    outlet_.submit(report, protocol::WriteClass::SweepPoint);
    ++sent_;
    // Taken after the increment, so the first point is stored with count 1, at index 0 of run 0.
    position_ = {millihertz, microwatts, sent_, runIndex_, run_};
    // Decided here, under the lock the pacing thread sends under: the main thread would
    // hear of the last point too late to keep the next one from going out.
    if (!endReachedLocked())
        return false;
    // isActive is therefore already false when the last point's pointSent arrives.
    running_ = false;
    return true;
}

bool SweepEngine::endReachedLocked() const {
    // Whichever end comes first counts: a plan of 12 points under a limit of 5 stops after 5. With
    // no limit and no planned count the sweep runs until stopped.
    if (pointLimit_ > 0 && sent_ >= pointLimit_)
        return true;
    return planPoints_ && static_cast<std::size_t>(sent_) >= *planPoints_;
}

bool SweepEngine::isActive() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool SweepEngine::hasEnd() const {
    std::lock_guard lock(mutex_);
    return pointLimit_ > 0 || planPoints_.has_value();
}

int SweepEngine::interval() const {
    std::lock_guard lock(mutex_);
    return interval_;
}

double SweepEngine::currentFrequency() const {
    std::lock_guard lock(mutex_);
    return current_;
}

std::int64_t SweepEngine::pointsSent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

QString SweepEngine::kind() const {
    std::lock_guard lock(mutex_);
    return plan_ ? QString::fromStdString(plan_->kind) : QString();
}

control::SweepInputs SweepEngine::inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

control::SweepPosition SweepEngine::position() const {
    std::lock_guard lock(mutex_);
    return position_;
}

QString SweepEngine::priority() const {
    std::lock_guard lock(mutex_);
    return priority_;
}

void SweepEngine::wakeThread() {
    // Caller pacing has no thread and no eventfd.
    if (wakeFd_ < 0)
        return;
    const std::uint64_t one = 1;
    // An eventfd adds up what is written, so several wakes before the thread reads it become a
    // single pass of its loop.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void SweepEngine::boostWriter() {
    int writer = 0;
    {
        std::lock_guard lock(mutex_);
        writer = outlet_.writerThreadId();
        if (!running_ || writer == 0 || writer == boostedWriter_)
            return;
        // Recorded before the attempt, so each new writer thread is tried once, whether or not it
        // gets the priority, and not again at each point.
        boostedWriter_ = writer;
    }
    // Done without the lock, since the D-Bus call can block and would hold up the main thread's
    // calls meanwhile.
    const PriorityOutcome outcome = raiseToRealtime(writer);
    if (wireLog_)
        wireLog_->note("writer thread priority: " + outcome.describe());
}

void SweepEngine::tellMainThread(const PacedNote &note) {
    {
        std::lock_guard lock(notesMutex_);
        // A main thread that lags keeps the newest points and every end.
        if (notes_.size() >= MaxNotes && !notes_.front().last)
            notes_.pop_front();
        notes_.push_back(note);
    }
    ::eventfd_write(notifyFd_, 1);
}

void SweepEngine::onNotified() {
    // The counter is cleared before the notes are taken. A note added in between raises it again;
    // in the other order its wake-up could be lost and the note would sit until the next one.
    eventfd_t count = 0;
    ::eventfd_read(notifyFd_, &count);
    std::deque<PacedNote> notes;
    QString priority;
    {
        std::lock_guard lock(notesMutex_);
        // Swapped out whole, so the pacing thread can go on adding notes while the receivers run.
        notes.swap(notes_);
        // Emptied as it is taken, so the priority is announced once.
        priority = std::exchange(priorityToTell_, QString());
    }
    if (!priority.isEmpty())
        Q_EMIT priorityKnown(priority);
    // A last point gives its pointSent first and then stopped, the same order as in start and
    // tick.
    for (const PacedNote &note : notes) {
        Q_EMIT pointSent(note.megahertz, note.count);
        if (note.last)
            Q_EMIT stopped();
    }
}

void SweepEngine::run() {
    // Asked for once, before the loop. A sweep started while this blocks has already sent its
    // first point from the main thread.
    const PriorityOutcome outcome = raiseToRealtime(currentThreadId());
    const QString described = QString::fromStdString(outcome.describe());
    {
        std::lock_guard lock(mutex_);
        priority_ = described;
    }
    if (wireLog_)
        wireLog_->note("sweep thread priority: " + outcome.describe());
    {
        std::lock_guard lock(notesMutex_);
        // A second copy under the other mutex: priority_ serves the getter, this one the signal.
        priorityToTell_ = described;
    }
    ::eventfd_write(notifyFd_, 1);

    pollfd fds[2] = {{timerFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        // A signal that interrupts the wait is no failure; the loop goes on and works out its
        // state afresh.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        std::uint64_t count = 0;
        for (const pollfd &ready : fds) {
            if (ready.revents & POLLIN) {
                // Both descriptors stay readable until read, and poll would return at once each
                // time. The count itself is not used.
                [[maybe_unused]] const ssize_t r = ::read(ready.fd, &count, sizeof count);
            }
        }

        bool sent = false;
        bool last = false;
        double frequency = 0;
        std::int64_t points = 0;
        {
            std::lock_guard lock(mutex_);
            if (quit_)
                break;
            const Clock::time_point now = Clock::now();
            // The clock decides, not which descriptor fired: a wake from setOutlet before the
            // deadline sends nothing.
            if (running_ && now >= nextDeadline_) {
                last = advanceLocked();
                sent = true;
                frequency = current_;
                points = sent_;
                const auto period = std::chrono::milliseconds(currentDwell_);
                // Counted from the old deadline, not from now, so lateness does not add up. With a
                // deadline at 100 ms and a period of 10, a wake at 125 sends one point and moves
                // the deadline to 130, still on the grid.
                nextDeadline_ += period;
                // Slots missed by a whole interval are skipped, not sent in a burst.
                while (nextDeadline_ <= now)
                    nextDeadline_ += period;
            }
            // Left at zero, the value disarms the timer, so an idle engine sleeps until it is
            // woken.
            itimerspec spec{};
            if (running_)
                spec.it_value = toTimespec(nextDeadline_);
            ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
        }
        // Told on the main thread, whatever the receivers' connections: a receiver connected
        // without a context object would otherwise run here.
        if (sent)
            tellMainThread({frequency, points, last});
        // Run on each pass, because a wake may come from a new outlet or a new start, and either
        // can bring a writer thread not yet raised.
        boostWriter();
    }
}

} // namespace dds::generator
