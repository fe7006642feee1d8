// SPDX-License-Identifier: MIT
#include "cli/remote_link.h"

#include "cli/exit_codes.h"
#include "cli/interrupt_notifier.h"
#include "cli/output.h"
#include "cli/remote_messages.h"
#include "cli/remote_session.h"
#include "scpi/status_answer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace dds::cli {

namespace {

// One status poll of the server (500 ms) and time for the generator's answer.
constexpr std::chrono::milliseconds FreshStatusWait{700};

// As the window polls the status; and how often a sweep's end is looked for.
constexpr std::chrono::milliseconds WatchInterval{500};
constexpr std::chrono::milliseconds SweepPollInterval{100};

} // namespace

RemoteLink::RemoteLink(std::unique_ptr<RemoteSession> session, QString command)
    : session_(std::move(session)), command_(std::move(command)) {}

RemoteLink::~RemoteLink() = default;

QString RemoteLink::who() const {
    return QStringLiteral("the generator at %1").arg(session_->target().shown);
}

bool RemoteLink::needsStatusFor(const control::ManualChange &change) const {
    // The server fills what the change leaves out; only the front-panel warning asks.
    return !change.controlItem;
}

namespace {

// The connection failed: said, and no fault of the values.
Failure lost(const QString &why) {
    complain(why);
    return Failure{ExitNoGenerator};
}

} // namespace

LinkResult<protocol::StatusReading> RemoteLink::lastStatus() {
    // The count always answers, so the line comes even when the status query raises.
    const dds::Result<std::string, QString> answer = session_->query("SYST:STAT?;:SYST:ERR:COUN?");
    if (!answer)
        return dds::Refused{lost(answer.error())};
    if (const std::size_t split = answer->rfind(';'); split != std::string::npos) {
        if (auto reading = scpi::readStatusAnswer(std::string_view(*answer).substr(0, split)))
            return *reading;
    }
    if (const LinkOutcome errors = finishRemote(*session_, QStringLiteral("status")); !errors)
        return dds::Refused{errors.error()};
    complain(QStringLiteral("%1 sent no status: '%2'")
                 .arg(session_->target().shown, QString::fromStdString(*answer)));
    return dds::Refused{Failure{ExitNoGenerator}};
}

LinkResult<protocol::StatusReading> RemoteLink::status(const QString &) {
    // The server answers from its last poll, which may predate a Set another command has just
    // written; one poll later the report is one the generator made after it, as the report a
    // local status asks for is. (No *OPC?: it would wait for a counted sweep to end.)
    std::this_thread::sleep_for(FreshStatusWait);
    return lastStatus();
}

int RemoteLink::watchStatus(const std::function<void(const protocol::StatusReading &)> &shown) {
    const LinkResult<protocol::StatusReading> first = status({});
    if (!first)
        return first.error().exitCode;
    shown(*first);
    InterruptNotifier interrupt;
    QObject::connect(&interrupt, &InterruptNotifier::interrupted,
                     [] { QCoreApplication::exit(ExitOk); });
    QTimer poll;
    poll.setInterval(WatchInterval);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const LinkResult<protocol::StatusReading> next = lastStatus();
        if (next) {
            shown(*next);
            return;
        }
        poll.stop();
        QCoreApplication::exit(next.error().exitCode);
    });
    poll.start();
    return QCoreApplication::exec();
}

LinkOutcome RemoteLink::send(const std::vector<PageSet> &pages) {
    for (const PageSet &page : pages) {
        if (const dds::Outcome<QString> sent = session_->send(pageMessage(page.inputs)); !sent)
            return dds::Refused{lost(sent.error())};
    }
    // *OPC? answers once the reports are written.
    if (const dds::Outcome<QString> done = session_->complete(); !done)
        return dds::Refused{lost(done.error())};
    return finishRemote(*session_, command_);
}

LinkOutcome RemoteLink::sweep(const SweepRun &run) {
    const std::vector<std::string> messages = sweepMessages(run);
    const QString &shown = session_->target().shown;
    const dds::Result<std::string, QString> running = session_->query("SWE:STAT?");
    if (!running)
        return dds::Refused{lost(running.error())};
    // As a generator that another program holds here.
    if (*running == "1") {
        complain(
            QStringLiteral("the generator at %1 is running a sweep (ABOR stops it)").arg(shown));
        return dds::Refused{Failure{ExitNoGenerator}};
    }
    // A setting refused must not leave INIT to start another client's sweep.
    for (const std::string &message : messages) {
        if (const dds::Outcome<QString> sent = session_->send(message); !sent)
            return dds::Refused{lost(sent.error())};
    }
    const QString sweep = QStringLiteral("sweep");
    if (LinkOutcome set = finishRemote(*session_, sweep); !set)
        return set;
    if (const dds::Outcome<QString> sent = session_->send("INIT"); !sent)
        return dds::Refused{lost(sent.error())};
    if (LinkOutcome started = finishRemote(*session_, sweep); !started)
        return started;

    const bool endless = run.definition.runs == 0 && !run.count;
    bool stopped = false;
    bool interrupted = false;
    InterruptNotifier interrupt;
    QObject::connect(&interrupt, &InterruptNotifier::interrupted, [&] { interrupted = true; });
    const QDeadlineTimer until =
        run.duration ? QDeadlineTimer(*run.duration) : QDeadlineTimer(QDeadlineTimer::Forever);
    while (true) {
        QEventLoop pause;
        QObject::connect(&interrupt, &InterruptNotifier::interrupted, &pause, &QEventLoop::quit);
        const qint64 wait =
            until.isForever() ? SweepPollInterval.count()
                              : std::min<qint64>(SweepPollInterval.count(), until.remainingTime());
        QTimer::singleShot(std::max<qint64>(wait, 0), Qt::PreciseTimer, &pause, &QEventLoop::quit);
        pause.exec();
        if (interrupted || until.hasExpired()) {
            if (const dds::Outcome<QString> sent = session_->send("ABOR"); !sent)
                return dds::Refused{lost(sent.error())};
            stopped = true;
            break;
        }
        const dds::Result<std::string, QString> state = session_->query("SWE:STAT?");
        if (!state)
            return dds::Refused{lost(state.error())};
        if (*state == "0")
            break;
    }
    // Until the last point is written.
    if (const dds::Outcome<QString> done = session_->complete(); !done)
        return dds::Refused{lost(done.error())};
    if (LinkOutcome ended = finishRemote(*session_, sweep); !ended)
        return ended;
    if (endless && !stopped) {
        // Not by this program: the generator went, or another client stopped the sweep.
        if (const auto status = lastStatus(); !status)
            return dds::Refused{status.error()};
        complain(QStringLiteral("the sweep at %1 was stopped by another client").arg(shown));
        return dds::Refused{Failure{ExitNoGenerator}};
    }
    return dds::Done{};
}

LinkOutcome RemoteLink::writePointNow(const control::PlannedPoint &point) {
    const QString &shown = session_->target().shown;
    if (!pointsChecked_) {
        // As a sweep: a sweep under way is another client's, not to be replaced.
        const dds::Result<std::string, QString> running = session_->query("SWE:STAT?");
        if (!running)
            return dds::Refused{lost(running.error())};
        if (*running == "1") {
            complain(QStringLiteral("the generator at %1 is running a sweep (ABOR stops it)")
                         .arg(shown));
            return dds::Refused{Failure{ExitNoGenerator}};
        }
        pointsChecked_ = true;
    }
    // The server sends a point's report alone as a list of one point, run once: the same
    // frequency and power, and no page's Set with its other reports.
    SweepRun run;
    run.definition.what = control::ListSweep{};
    run.plan = control::SweepPlan{{point}, false, 1, {}};
    run.count = 1;
    for (const std::string &message : sweepMessages(run)) {
        if (const dds::Outcome<QString> sent = session_->send(message); !sent)
            return dds::Refused{lost(sent.error())};
    }
    // A setting refused must not leave INIT to send the point before it again.
    if (LinkOutcome set = finishRemote(*session_, command_); !set)
        return set;
    if (const dds::Outcome<QString> sent = session_->send("INIT"); !sent)
        return dds::Refused{lost(sent.error())};
    // *OPC? answers once the sweep of one point has ended and its report is written.
    if (const dds::Outcome<QString> done = session_->complete(); !done)
        return dds::Refused{lost(done.error())};
    return finishRemote(*session_, command_);
}

void RemoteLink::writePoint(const control::PlannedPoint &point,
                            std::function<void(LinkOutcome)> written) {
    // The session's waits are its own; the answer comes from the event loop as a local one's.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [written = std::move(written), outcome = writePointNow(point)] { written(outcome); },
        Qt::QueuedConnection);
}

LinkResult<std::unique_ptr<GeneratorLink>> openRemoteLink(const RemoteTarget &target,
                                                          const QString &command) {
    auto session = std::make_unique<RemoteSession>(target);
    if (const dds::Outcome<QString> open = session->open(); !open) {
        complain(open.error());
        return dds::Refused{Failure{ExitNoGenerator}};
    }
    if (const dds::Outcome<QString> sent = session->send("*CLS"); !sent)
        return dds::Refused{lost(sent.error())};
    return std::unique_ptr<GeneratorLink>(
        std::make_unique<RemoteLink>(std::move(session), command));
}

} // namespace dds::cli
