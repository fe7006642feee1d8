// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"
#include "device/generator_lock.h"
#include "device/hid_backend.h"
#include "generator/sweep_engine.h"
#include "generator/write_tally.h"
#include "protocol/report.h"
#include "protocol/report_codec.h"
#include "protocol/senders.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dds::device {
class HidController;
class HidDevice;
class WireLog;
} // namespace dds::device

namespace dds::generator {

// What a program asks of its generator.
struct GeneratorSettings {
    QString serial = {}; // the generator with this serial; empty: the first one found
    // The first generator found (or with the serial) and no other: when another program
    // holds it or it cannot be opened, none is taken, so a script never drives one it did
    // not mean (dds-ctl). Otherwise the first one that can be had (the window).
    bool firstOnly = false;
    // The program named in the per-generator lock, for whoever comes second; empty: no lock
    // (tests that drive several programs' cores on one simulated bus).
    QString lockAs = {};
    // A status request as soon as a generator is taken (dds-ctl answers at once); otherwise
    // the first one comes with the poll's next tick, as the window's does.
    bool pollWhenTaken = false;
    SweepPacing sweepPacing = SweepPacing::Thread;
    std::shared_ptr<device::WireLog> wireLog = {}; // told what priority the sweep got
};

// How the last device change went.
struct TakeOutcome {
    enum class Kind {
        Taken,
        NoGenerator, // none attached, or none with the serial asked for
        Busy,        // another program holds it
        CannotOpen,  // there, but cannot be opened (permissions: error says how to fix it)
    };
    Kind kind = Kind::NoGenerator;
    QString name;       // the generator's serial, or its path without one
    QString holder;     // Busy: "dds-ctl (pid 123)"
    QString error;      // CannotOpen: words for the user
    QStringList others; // NoGenerator with a serial: the generators attached
};

// The one generator a program drives, created once, under every front end. It holds the
// HID controller; on each device change (and once after the event loop starts) it checks a
// held generator in, enumerates, and checks out the chosen one, taking its lock; it polls
// the status every 500 ms and keeps the last report; it applies a page's result with the
// page's rule about the sweep and the poll; it runs the sweep. Main thread only.
class Generator : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds StatusInterval{500};
    // How long a command that needs the generator's last report waits for the first one
    // after the generator is taken.
    static constexpr std::chrono::milliseconds FirstStatusWait{1000};
    // While another program holds the generator, how often to look again: nothing else
    // would tell when it lets go.
    static constexpr std::chrono::milliseconds LockRetryInterval{1000};

    explicit Generator(std::unique_ptr<device::HidBackend> backend, GeneratorSettings settings = {},
                       QObject *parent = nullptr);
    // Checks the generator in; what was sent is still written (the device layer's drain),
    // and the lock is let go once it is.
    ~Generator() override;

    const GeneratorSettings &settings() const { return settings_; }
    // Checks a held generator in (the window's close); what was sent is still written, and
    // the lock is let go once it is.
    void release();

    // The generator checked out now, or none.
    device::HidDevice *heldDevice() const { return held_; }

    // The device-change handler: checks a held generator in, enumerates, checks the chosen
    // generator out; then connectionChanged.
    void HIDCtlDeviceChange();
    // Takes the generator now, before the event loop runs (dds-ctl, tests): the device
    // change once the event loop runs is then not raised, so what is sent at once is not
    // checked in and out again.
    void takeNow();
    // The enumerate event: takes the offered device when it is the generator to hold.
    bool HIDCtlEnumerate(device::HidDevice &device, int index);
    // The data event: reads one status report from the held generator and tells it in
    // statusReceived; nothing happens when nothing can be read.
    void HIDCtlDeviceData();

    bool isConnected() const { return held_ != nullptr; }
    const TakeOutcome &lastTake() const { return take_; }
    // A problem that did not stop the take (no lock directory): a warning for the user.
    QString lockWarning() const { return lockWarning_; }
    QString name() const { return take_.kind == TakeOutcome::Kind::Taken ? take_.name : QString(); }
    QString serialNumber() const;
    // "<maker> <product> (Ver=a.b.c.d, SN=serial)" of the held generator.
    QString description() const;
    // Its release as its HID attributes give it, "a.b.c.d"; empty when none is held.
    QString deviceRelease() const;

    // The status poll runs every StatusInterval from creation on; this is its tick, one
    // status request now.
    void pollStatus();
    // A fresh 500 ms period; the poll runs again after stopStatusPoll.
    void restartStatusPoll();
    // No poll until restartStatusPoll (tests that hand the window their own reports).
    void stopStatusPoll();
    bool statusPollRunning() const { return statusTimer_.isActive(); }
    // Until the poll's next tick.
    std::chrono::milliseconds statusPollRemaining() const;
    // What the held generator last reported; nothing before its first report.
    const std::optional<protocol::StatusReading> &lastStatus() const { return status_; }
    // done runs from the event loop once the held generator's first status report is here,
    // or FirstStatusWait after it was taken, or at once when none is held or one is here.
    void whenStatusSettled(QObject *context, std::function<void()> done);
    // A generator is held and its first report may still come.
    bool statusPending() const;

    // A page's Set, whole: whether the sweep may start after it, when the page decides it
    // (sweepStartEnabled: a Manual Set, whichever front end sent it); the page's rule (a
    // Manual, Presets or Power correction Set restarts the status poll and stops the sweep;
    // a PLL Set does neither); then its reports in order. False when no generator is held
    // (nothing is sent; the Start rule still follows the Set).
    bool apply(const control::PageResult &result);
    // Reports in order without a page's rule. Each is followed to its end: a report that is
    // not written is noted in the wire log and told to the next whenWritten.
    bool submit(const std::vector<protocol::OutputReport> &reports);

    // What became of a tuning step's output setting.
    enum class TuneOutcome {
        Sent,         // queued for the writer
        NoGenerator,  // none held
        FrontPanel,   // the last status report says the generator obeys its front panel
        SweepRunning, // the sweep owns the output; its next point would undo the step
    };
    // One output setting (CMD_OUTPUT) of a field tuned by the digit, without a page's rule:
    // the poll and a stopped sweep stay as they are. It waits in the writer's one slot for
    // an output setting, where a newer one replaces it while the device is busy, as sweep
    // points do, so a fast wheel never builds a queue and never waits on the device.
    TuneOutcome tune(const protocol::OutputReport &report);

    // Whether the sweep may start: not after a Manual Set in front-panel control, as the
    // window's Start button is disabled then. Every front end's Manual Set reaches apply(),
    // which keeps it (the page result's sweepStartEnabled); a front end follows
    // sweepStartAllowedChanged.
    bool sweepStartAllowed() const { return sweepStartAllowed_; }

    // The sweep, for every front end: started and stopped here, each start asking the rule
    // above. The page's own sweep from its fields (the engine's start: the page's checks);
    // refused while Start is not allowed, with nothing sent.
    std::optional<control::SweepStartResult> startSweep(const control::SweepInputs &inputs);
    // A sweep worked out beforehand (control::planSweep), in place of any running one; false
    // while Start is not allowed.
    bool startSweep(const control::SweepPlan &plan);
    void stopSweep();
    bool sweepRunning() const;
    // The running sweep ends by itself (a number of runs, or the point limit).
    bool sweepHasEnd() const;
    // See SweepEngine::setPointLimit.
    void setSweepPointLimit(std::int64_t points);
    // The next point now, as at a deadline: the window's sweep timer slot, and the whole
    // pacing with SweepPacing::Caller.
    void sweepTick();
    // What the sweep runs: its interval in ms (0 before the first start), the last point
    // sent in MHz (0 before the first start), the points sent since its start, the fields
    // it runs from as validated, what it is ("list sweep, 20 points"; empty for the page's
    // own), and the pacing thread's priority (empty until known, and with Caller pacing).
    int sweepInterval() const;
    double sweepFrequency() const;
    std::int64_t sweepPointsSent() const;
    control::SweepInputs sweepInputs() const;
    QString sweepKind() const;
    QString sweepPriority() const;
    // What the running (or last) sweep is and where it is now: see SweepEngine::outline and
    // SweepEngine::position.
    control::SweepOutline sweepOutline() const;
    control::SweepPosition sweepPosition() const;

    // done runs from the event loop once every report submitted so far has been written, or
    // given up because its write failed or the generator went away. Calls complete in order.
    // It is given the tally of the reports submitted since the call before: the returned
    // tally, which shows the progress until then (a front end that stops waiting can say
    // what was written). A write is never tried again.
    std::shared_ptr<const WriteTally> whenWritten(QObject *context,
                                                  std::function<void(const WriteTally &)> done);
    void whenWritten(QObject *context, std::function<void()> done);

Q_SIGNALS:
    // After every device change: whether a generator is held now, and the connection line's
    // words for it ("Connected", "Disconnected").
    void connectionChanged(bool connected, const QString &text);
    // A generator is attached but cannot be opened: once per arrival.
    void openFailed(const QString &path, const QString &error);
    // Every status report of the held generator, in arrival order.
    void statusReceived(const dds::protocol::StatusReport &report);
    void sweepStartAllowedChanged(bool allowed);
    // The sweep's news, from the engine: the page's own sweep started from these fields, or
    // a worked-out one of this kind; it ended; a point was handed to the writer.
    void sweepStarted(const dds::control::SweepInputs &fields);
    void sweepPlanStarted(const QString &kind);
    void sweepStopped();
    void sweepPointSent(double megahertz, qint64 count);
    // A submitted report has been written, or will never be.
    void reportSettled(const dds::protocol::OutputReport &report, bool written);
    // A Manual, Presets or Power correction Set from any front end is about to go out: what
    // else sets the generator point by point (a frequency response) stops, as the sweep does.
    void sweepStoppingSet();

private:
    SweepEngine &engine();
    // Where the engine's points go, when there is one.
    void setSweepOutlet(device::WriterHandle outlet);
    void setSweepStartAllowed(bool allowed);
    void onDeviceData(device::HidDevice &device);
    bool isChosen(const device::HidDevice &device) const;
    // Takes the lock of the generator about to be checked out, or keeps it when it is that
    // generator's already; false when another program holds it.
    bool lockGenerator(const device::HidDevice &device);
    void settleStatusWaiters();
    void settleReport(WriteTally &tally, std::size_t number, const protocol::OutputReport &report,
                      bool written);

    GeneratorSettings settings_;
    // Declared before the controller, so released after it has let the drains end.
    std::unique_ptr<device::GeneratorLock> lock_;
    std::string lockedFile_;
    std::unique_ptr<device::HidController> controller_;
    device::HidDevice *held_ = nullptr;
    protocol::Senders senders_;
    QTimer statusTimer_;
    QTimer lockRetry_;
    QTimer firstStatusWait_;
    // Made at the first sweep, so a program that never sweeps runs no pacing thread.
    std::unique_ptr<SweepEngine> sweep_;
    // The reports submitted since the last whenWritten.
    std::shared_ptr<WriteTally> tally_ = std::make_shared<WriteTally>();

    bool sweepStartAllowed_ = true;
    TakeOutcome take_;
    QString lockWarning_;
    std::string heldPath_;
    std::set<std::string> offeredPaths_;
    std::set<std::string> reportedOpenFailures_;
    std::optional<protocol::StatusReading> status_;
    // From a take until its first status report, FirstStatusWait or the generator's loss.
    bool awaitingFirstStatus_ = false;
    struct StatusWaiter {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void()> done;
    };
    std::vector<StatusWaiter> statusWaiters_;
};

} // namespace dds::generator
