// SPDX-License-Identifier: MIT
#include "generator/generator.h"

#include "device/hid_controller.h"
#include "device/hid_device.h"
#include "device/wire_log.h"
#include "protocol/report_names.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace dds::generator {

namespace {

bool isGenerator(const device::HidAttributes &attributes) {
    return attributes.VendorID == protocol::GeneratorVendorId &&
           attributes.ProductID == protocol::GeneratorProductId;
}

QString displayName(const device::HidDevice &device) {
    return QString::fromStdString(
        device::GeneratorLock::displayName(device.GetSerialNumber(), device.path()));
}

const QString ConnectedText = QStringLiteral("Connected");
const QString DisconnectedText = QStringLiteral("Disconnected");

} // namespace

// senders_ gets a function instead of a pointer, so it can look up held_ as it is at the time of a
// send and follow a generator that is exchanged.
Generator::Generator(std::unique_ptr<device::HidBackend> backend, GeneratorSettings settings,
                     QObject *parent)
    : QObject(parent), settings_(std::move(settings)),
      controller_(std::make_unique<device::HidController>(std::move(backend))),
      senders_([this]() -> protocol::ReportOutlet * { return held_; }) {
    controller_->OnEnumerate = [this](device::HidDevice &device, int index) {
        return HIDCtlEnumerate(device, index);
    };
    connect(controller_.get(), &device::HidController::OnDeviceChange, this,
            &Generator::HIDCtlDeviceChange);
    connect(controller_.get(), &device::HidController::OnDeviceData, this,
            [this](device::HidDevice &device, std::uint8_t, const std::uint8_t *, std::uint16_t) {
                onDeviceData(device);
            });

    statusTimer_.setInterval(StatusInterval);
    connect(&statusTimer_, &QTimer::timeout, this, &Generator::pollStatus);
    statusTimer_.start();

    // Single shot: lockGenerator starts it again when the generator is still busy, so the retries
    // end by themselves. If one was taken in the meantime, the timeout does nothing and spares it
    // a check-in and check-out.
    lockRetry_.setSingleShot(true);
    lockRetry_.setInterval(LockRetryInterval);
    connect(&lockRetry_, &QTimer::timeout, this, [this] {
        if (!held_)
            HIDCtlDeviceChange();
    });

    firstStatusWait_.setSingleShot(true);
    firstStatusWait_.setTimerType(Qt::PreciseTimer);
    connect(&firstStatusWait_, &QTimer::timeout, this, &Generator::settleStatusWaiters);
}

Generator::~Generator() {
    statusTimer_.stop();
    release();
    // Destroyed by hand while the members its callbacks reach still exist: status_, tally_ and
    // others are declared after controller_, so member destruction alone would end them first.
    controller_.reset();
}

SweepEngine &Generator::engine() {
    if (sweep_)
        return *sweep_;
    sweep_ = std::make_unique<SweepEngine>(settings_.sweepPacing, settings_.wireLog);
    connect(sweep_.get(), &SweepEngine::started, this, &Generator::sweepStarted);
    connect(sweep_.get(), &SweepEngine::planStarted, this, &Generator::sweepPlanStarted);
    connect(sweep_.get(), &SweepEngine::stopped, this, &Generator::sweepStopped);
    connect(sweep_.get(), &SweepEngine::pointSent, this, &Generator::sweepPointSent);
    // A generator may have been taken before the engine existed, when setSweepOutlet had nowhere
    // to put its writer, so the new engine gets the present one here.
    sweep_->setOutlet(held_ ? held_->writerHandle() : device::WriterHandle{});
    return *sweep_;
}

void Generator::setSweepOutlet(device::WriterHandle outlet) {
    if (sweep_)
        sweep_->setOutlet(std::move(outlet));
}

void Generator::release() {
    setSweepOutlet({});
    heldPath_.clear();
    status_.reset();
    if (!held_)
        return;
    // The lock outlasts the check-in until the reports already sent have been written, so
    // no other program can come between them and the generator.
    std::shared_ptr<device::GeneratorLock> lock(std::move(lock_));
    lockedFile_.clear();
    // The callback shares ownership of the lock, which lets the lock outlive this object. It has
    // to be queued before CheckIn, while held_ still points to the device.
    if (lock)
        held_->whenWritten(nullptr, [lock] { lock->release(); });
    controller_->CheckIn(held_);
}

bool Generator::isChosen(const device::HidDevice &device) const {
    return settings_.serial.isEmpty() ||
           QString::fromStdWString(device.GetSerialNumber()) == settings_.serial;
}

bool Generator::HIDCtlEnumerate(device::HidDevice &device, int index) {
    // Noted before every early return, since HIDCtlDeviceChange takes a path missing from this set
    // for an unplugged generator and forgets its reported open failure.
    offeredPaths_.insert(device.path());
    // One generator is held at a time; a second match stays with the controller untouched,
    // where checking it out would orphan the first.
    if (!isGenerator(device.Attributes()) || held_)
        return true;
    // take_.kind starts each enumeration as NoGenerator, so anything else here means an earlier
    // offer was Busy or CannotOpen. Without firstOnly the next match is tried as well, and a
    // success overwrites the kind with Taken.
    if (settings_.firstOnly && take_.kind != TakeOutcome::Kind::NoGenerator)
        return true; // the chosen one was tried and could not be had
    if (!isChosen(device)) {
        take_.others << displayName(device);
        return true;
    }
    take_.name = displayName(device);
    // The lock comes before the open, so a generator that another program has locked is not opened
    // at all. If the open then fails and none is held at the end, HIDCtlDeviceChange drops the
    // lock.
    if (!lockGenerator(device))
        return true;

    const auto taken = controller_->checkOut(index);
    if (taken) {
        held_ = *taken;
        take_.kind = TakeOutcome::Kind::Taken;
        reportedOpenFailures_.erase(device.path());
        return true;
    }
    take_.kind = TakeOutcome::Kind::CannotOpen;
    if (taken.error().reason != device::CheckOutRefusal::Reason::CannotOpen) {
        take_.error = QStringLiteral("cannot open generator %1").arg(take_.name);
        return true;
    }
    take_.error = QString::fromStdString(taken.error().words);
    // insert tells whether the path is new to the set, so a generator that fails at each device
    // change is reported once, until it opens or is unplugged.
    if (reportedOpenFailures_.insert(device.path()).second)
        Q_EMIT openFailed(QString::fromStdString(device.path()), take_.error);
    return true;
}

void Generator::takeNow() {
    controller_->skipFirstDeviceChange();
    HIDCtlDeviceChange();
}

void Generator::HIDCtlDeviceChange() {
    // HIDCtlEnumerate takes nothing while held_ is set, so the check-in has to clear it before
    // Enumerate runs. lock_ is left alone, which lets lockGenerator recognise the same generator.
    if (held_)
        controller_->CheckIn(held_);
    setSweepOutlet({});

    offeredPaths_.clear();
    take_ = {};
    // Calls back into HIDCtlEnumerate before it returns; held_, take_ and offeredPaths_ are read
    // right after it as the outcome.
    controller_->Enumerate();
    // A generator that failed and was then unplugged gets a fresh warning when it is back.
    std::erase_if(reportedOpenFailures_,
                  [this](const std::string &path) { return !offeredPaths_.contains(path); });

    if (held_) {
        held_->SetDataEvent();
        setSweepOutlet(held_->writerHandle());
        // The same generator checked in and out again keeps its last report; another one, or
        // one taken anew, starts without.
        if (held_->path() != heldPath_) {
            // release() and a loss both clear heldPath_, so the same generator counts as new after
            // either. Waiters left from a previous generator stay queued and get the fresh
            // FirstStatusWait.
            heldPath_ = held_->path();
            status_.reset();
            awaitingFirstStatus_ = true;
            firstStatusWait_.start(FirstStatusWait);
            if (settings_.pollWhenTaken)
                pollStatus();
        }
        Q_EMIT connectionChanged(true, ConnectedText);
        return;
    }
    lock_.reset();
    lockedFile_.clear();
    heldPath_.clear();
    status_.reset();
    // Waiters are let go though no report came, so their done has to cope with an empty
    // lastStatus().
    settleStatusWaiters();
    Q_EMIT connectionChanged(false, DisconnectedText);
}

// True means the check-out may go on, even without a lock: with lockAs empty, or with the lock
// Unavailable, where only a warning is kept. Busy stops it.
bool Generator::lockGenerator(const device::HidDevice &device) {
    if (settings_.lockAs.isEmpty())
        return true;
    const std::string file =
        device::GeneratorLock::fileName(device.GetSerialNumber(), device.path());
    // A device change checks the generator in and out again: the lock stays all along.
    if (lock_ && file == lockedFile_)
        return true;
    // Acquired in a local object, so an attempt that ends Busy or Unavailable leaves lock_ and
    // lockedFile_ a matching pair.
    auto lock = std::make_unique<device::GeneratorLock>();
    const device::GeneratorLock::Attempt attempt =
        lock->acquire(device.GetSerialNumber(), device.path(), settings_.lockAs.toStdString());
    switch (attempt.outcome) {
    case device::GeneratorLock::Outcome::Acquired:
        lock_ = std::move(lock);
        lockedFile_ = file;
        return true;
    case device::GeneratorLock::Outcome::Busy:
        take_.kind = TakeOutcome::Kind::Busy;
        take_.holder = QString::fromStdString(attempt.holder);
        lockRetry_.start();
        return false;
    case device::GeneratorLock::Outcome::Unavailable:
        lockWarning_ = QStringLiteral("generator %1 is not locked against other programs: %2")
                           .arg(displayName(device), QString::fromStdString(attempt.problem));
        return true;
    }
    return true;
}

QString Generator::serialNumber() const {
    return held_ ? QString::fromStdWString(held_->GetSerialNumber()) : QString();
}

// The version's four hex digits, most significant first.
QString Generator::deviceRelease() const {
    if (!held_)
        return {};
    const unsigned version = held_->Attributes().VersionNumber;
    return QString::asprintf("%01X.%01X.%01X.%01X", (version >> 12) & 0xFU, (version >> 8) & 0xFU,
                             (version >> 4) & 0xFU, version & 0xFU);
}

// "<manufacturer> <product> (Ver=a.b.c.d, SN=serial)".
QString Generator::description() const {
    if (!held_)
        return {};
    const QString versionText = "(Ver=" + deviceRelease() + ", SN=" + serialNumber() + ")";
    // trimmed() drops the joining space when the maker or the product is empty; with both empty
    // only the bracketed part is returned.
    const QString name = (QString::fromStdWString(held_->manufacturer()) + " " +
                          QString::fromStdWString(held_->product()))
                             .trimmed();
    return name.isEmpty() ? versionText : name + " " + versionText;
}

void Generator::pollStatus() {
    senders_.sendStatusRequest();
}

void Generator::restartStatusPoll() {
    statusTimer_.stop();
    statusTimer_.start();
}

void Generator::stopStatusPoll() {
    statusTimer_.stop();
}

std::chrono::milliseconds Generator::statusPollRemaining() const {
    // Negative while the poll is stopped, as QTimer reports it.
    return statusTimer_.remainingTimeAsDuration();
}

void Generator::HIDCtlDeviceData() {
    if (held_)
        onDeviceData(*held_);
}

void Generator::onDeviceData(device::HidDevice &device) {
    // A report read under an earlier check-out, or from another device, is not ours.
    if (&device != held_)
        return;
    protocol::StatusReport report{};
    std::uint32_t read = 0;
    // A failed or short read is dropped whole: status_ keeps the earlier report and the status
    // waiters go on waiting.
    if (!device.ReadFile(report.data(), static_cast<std::uint32_t>(report.size()), read) ||
        read != report.size())
        return;
    // Stored before the signal, so a slot that calls lastStatus() or tune() works from this
    // report.
    status_ = protocol::decodeStatus(report);
    Q_EMIT statusReceived(report);
    settleStatusWaiters();
}

bool Generator::statusPending() const {
    return held_ && awaitingFirstStatus_;
}

void Generator::whenStatusSettled(QObject *context, std::function<void()> done) {
    if (!statusPending()) {
        QTimer::singleShot(0, context ? context : this, std::move(done));
        return;
    }
    // The flag tells a context destroyed during the wait from one that was not given: both leave a
    // null QPointer, but only the first cancels done.
    statusWaiters_.push_back({context, context != nullptr, std::move(done)});
}

void Generator::settleStatusWaiters() {
    awaitingFirstStatus_ = false;
    firstStatusWait_.stop();
    std::vector<StatusWaiter> waiters;
    // Emptied before the walk, so a waiter is queued once although this runs again for every later
    // status report.
    waiters.swap(statusWaiters_);
    for (StatusWaiter &waiter : waiters) {
        if (waiter.hasContext && !waiter.context)
            continue;
        QTimer::singleShot(0, waiter.hasContext ? waiter.context.data() : this,
                           std::move(waiter.done));
    }
}

void Generator::setSweepStartAllowed(bool allowed) {
    if (allowed == sweepStartAllowed_)
        return;
    sweepStartAllowed_ = allowed;
    Q_EMIT sweepStartAllowedChanged(allowed);
}

bool Generator::apply(const control::PageResult &result) {
    // Comes first, so the Start rule is kept even when submit() returns false for want of a
    // generator.
    if (result.sweepStartEnabled)
        setSweepStartAllowed(*result.sweepStartEnabled);
    if (control::setStopsSweep(result.page)) {
        // Other senders of points are told to stop, and the sweep is stopped, before submit()
        // queues the reports: a point sent after them would undo the Set.
        Q_EMIT sweepStoppingSet();
        restartStatusPoll();
        stopSweep();
    }
    return submit(result.reports);
}

std::optional<control::SweepStartResult> Generator::startSweep(const control::SweepInputs &inputs) {
    // Asked before engine(), so a refused start creates no engine.
    if (!sweepStartAllowed_)
        return std::nullopt;
    return engine().start(inputs);
}

bool Generator::startSweep(const control::SweepPlan &plan) {
    if (!sweepStartAllowed_)
        return false;
    engine().startPlan(plan);
    return true;
}

void Generator::stopSweep() {
    if (sweep_)
        sweep_->stop();
}

// Like the other sweep queries below, this looks at sweep_ and not engine(): asking before the
// first sweep gives false, zero or empty and starts nothing.
bool Generator::sweepRunning() const {
    return sweep_ ? sweep_->isActive() : false;
}

bool Generator::sweepHasEnd() const {
    return sweep_ ? sweep_->hasEnd() : false;
}

void Generator::setSweepPointLimit(std::int64_t points) {
    // Creates the engine if need be, so a limit set before the first start has somewhere to be
    // kept.
    engine().setPointLimit(points);
}

void Generator::sweepTick() {
    engine().tick();
}

int Generator::sweepInterval() const {
    return sweep_ ? sweep_->interval() : 0;
}

double Generator::sweepFrequency() const {
    return sweep_ ? sweep_->currentFrequency() : 0;
}

std::int64_t Generator::sweepPointsSent() const {
    return sweep_ ? sweep_->pointsSent() : 0;
}

control::SweepInputs Generator::sweepInputs() const {
    return sweep_ ? sweep_->inputs() : control::SweepInputs{};
}

QString Generator::sweepKind() const {
    return sweep_ ? sweep_->kind() : QString();
}

control::SweepOutline Generator::sweepOutline() const {
    return sweep_ ? sweep_->outline() : control::SweepOutline{};
}

control::SweepPosition Generator::sweepPosition() const {
    return sweep_ ? sweep_->position() : control::SweepPosition{};
}

QString Generator::sweepPriority() const {
    return sweep_ ? sweep_->priority() : QString();
}

Generator::TuneOutcome Generator::tune(const protocol::OutputReport &report) {
    if (sweepRunning())
        return TuneOutcome::SweepRunning;
    // The generator ignores output settings under front-panel control: none is sent.
    if (status_ && status_->frontPanelControl)
        return TuneOutcome::FrontPanel;
    // Goes past submit(), so a tuning step is not counted in tally_ and raises no reportSettled.
    if (!senders_.submit(report, protocol::WriteClass::SweepPoint))
        return TuneOutcome::NoGenerator;
    return TuneOutcome::Sent;
}

bool Generator::submit(const std::vector<protocol::OutputReport> &reports) {
    if (!held_)
        return false;
    // The sweep engine sends from its own thread: no point may come between the reports of
    // one Set. Every command is followed by a mark of its own, so the writer tells of each
    // one whether it was written.
    const auto send = [&] {
        for (const protocol::OutputReport &report : reports) {
            senders_.submit(report);
            // The callback keeps the tally its report was counted in, because whenWritten may have
            // put a new one in tally_ by the time the write ends.
            held_->whenWritten(this, [this, tally = tally_, number = tally_->add(report), report](
                                         const std::vector<protocol::OutputReport> &unwritten) {
                settleReport(*tally, number, report, unwritten.empty());
            });
        }
    };
    // send captures by reference, so it has to finish before withPointsHeld returns.
    if (sweep_)
        sweep_->withPointsHeld(send);
    else
        send();
    return true;
}

void Generator::settleReport(WriteTally &tally, std::size_t number,
                             const protocol::OutputReport &report, bool written) {
    // Counted before the signal, so a slot that looks at the tally finds this report settled.
    tally.settle(number, written);
    if (!written && settings_.wireLog)
        settings_.wireLog->note("not written: " + protocol::reportName(report));
    Q_EMIT reportSettled(report, written);
}

std::shared_ptr<const WriteTally>
Generator::whenWritten(QObject *context, std::function<void(const WriteTally &)> done) {
    // The exchange draws the line between calls: three reports, a whenWritten, then two more
    // reports give this tally three and the next one two.
    std::shared_ptr<const WriteTally> tally = std::exchange(tally_, std::make_shared<WriteTally>());
    auto tell = [tally, done = std::move(done)] { done(*tally); };
    // Queued behind the marks submit() placed after each report, so those have settled their
    // entries by the time done sees the tally.
    if (held_)
        held_->whenWritten(context ? context : this, std::move(tell));
    else
        QTimer::singleShot(0, context ? context : this, std::move(tell));
    return tally;
}

void Generator::whenWritten(QObject *context, std::function<void()> done) {
    // This form also starts a new tally, so a later call does not cover the reports before it.
    whenWritten(context, [done = std::move(done)](const WriteTally &) { done(); });
}

} // namespace dds::generator
