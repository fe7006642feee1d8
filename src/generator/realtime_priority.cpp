// SPDX-License-Identifier: MIT
#include "generator/realtime_priority.h"

#include "entry/result.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>

namespace dds::generator {

namespace {

// Gives a thread a real-time priority by the first way that works. raiseToRealtime tries the
// scheduler call itself, then asks RealtimeKit over the system bus, and otherwise reports the
// normal priority with both reasons. The RealtimeKit way has a fixed order: read its limits, cap
// the process's real-time run time, then make the request. Failures travel as Refused values up to
// raiseToRealtime, which turns them into text.
const QString RtkitService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString RtkitPath = QStringLiteral("/org/freedesktop/RealtimeKit1");

dds::Outcome<> setFifo(int threadId, int priority) {
    sched_param param{};
    param.sched_priority = priority;
    // The reset flag keeps children forked by this thread from inheriting its real-time priority.
    if (::sched_setscheduler(threadId, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0)
        return dds::Done{};
    return dds::Refused{std::string("SCHED_FIFO: ") + std::strerror(errno)};
}

dds::Result<qlonglong> rtkitProperty(const char *name) {
    QDBusInterface properties(RtkitService, RtkitPath,
                              QStringLiteral("org.freedesktop.DBus.Properties"),
                              QDBusConnection::systemBus());
    const QDBusReply<QVariant> reply =
        properties.call(QStringLiteral("Get"), RtkitService, QString::fromLatin1(name));
    if (!reply.isValid())
        return dds::Refused{"RealtimeKit: " + reply.error().message().toStdString()};
    return reply.value().toLongLong();
}

// RealtimeKit refuses a process whose real-time threads could run without limit.
dds::Outcome<> limitRealtimeRuntime(qlonglong maxMicroseconds) {
    rlimit limit{};
    // A hard limit already at or below the maximum is enough, as the soft limit cannot exceed it.
    // A second thread raised later therefore passes here on the limit set for the first.
    if (::getrlimit(RLIMIT_RTTIME, &limit) == 0 && limit.rlim_max != RLIM_INFINITY &&
        limit.rlim_max <= static_cast<rlim_t>(maxMicroseconds))
        return dds::Done{};
    // Both limits are set, and they hold for the whole process. Without privileges a lowered hard
    // limit cannot be raised again.
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(maxMicroseconds);
    if (::setrlimit(RLIMIT_RTTIME, &limit) == 0)
        return dds::Done{};
    return dds::Refused{std::string("RLIMIT_RTTIME: ") + std::strerror(errno)};
}

// The priority granted: the one asked for, or RealtimeKit's highest when that is lower.
dds::Result<int> throughRealtimeKit(int threadId, int priority) {
    if (!QDBusConnection::systemBus().isConnected())
        return dds::Refused{"RealtimeKit: no system bus"};
    const dds::Result<qlonglong> maxPriority = rtkitProperty("MaxRealtimePriority");
    const dds::Result<qlonglong> maxRuntime = rtkitProperty("RTTimeUSecMax");
    // Both are asked for; when both fail, the second says why.
    if (!maxRuntime)
        return dds::Refused{maxRuntime.error()};
    if (!maxPriority)
        return dds::Refused{maxPriority.error()};
    if (*maxPriority < 1 || *maxRuntime < 1)
        return dds::Refused{std::string()};
    if (const dds::Outcome<> limited = limitRealtimeRuntime(*maxRuntime); !limited)
        return dds::Refused{limited.error()};
    // Asked for 20 with a maximum of 15, this gives 15. The result never exceeds priority, so it
    // fits an int.
    const int granted = static_cast<int>(std::min<qlonglong>(priority, *maxPriority));
    QDBusInterface rtkit(RtkitService, RtkitPath, RtkitService, QDBusConnection::systemBus());
    // The integer types are part of the D-Bus signature: a 64-bit unsigned thread id and a 32-bit
    // unsigned priority. Other widths would not match the method.
    const QDBusMessage reply =
        rtkit.call(QStringLiteral("MakeThreadRealtime"), QVariant::fromValue(qulonglong(threadId)),
                   QVariant::fromValue(quint32(granted)));
    if (reply.type() == QDBusMessage::ErrorMessage)
        return dds::Refused{"RealtimeKit: " + reply.errorMessage().toStdString()};
    return granted;
}

} // namespace

std::string PriorityOutcome::describe() const {
    switch (way) {
    case Way::Direct:
        return "SCHED_FIFO " + std::to_string(priority) + " (set directly)";
    case Way::RealtimeKit:
        return "SCHED_FIFO " + std::to_string(priority) + " (through RealtimeKit)";
    case Way::Normal:
        break;
    }
    return "normal (" + why + ")";
}

PriorityOutcome raiseToRealtime(int threadId, int priority) {
    const dds::Outcome<> direct = setFifo(threadId, priority);
    if (direct)
        return {PriorityOutcome::Way::Direct, priority, {}};
    const dds::Result<int> viaKit = throughRealtimeKit(threadId, priority);
    if (viaKit)
        return {PriorityOutcome::Way::RealtimeKit, *viaKit, {}};
    PriorityOutcome outcome;
    // The reason for the direct failure comes first, then RealtimeKit's; way and priority keep
    // their defaults, Normal and 0.
    outcome.why = direct.error() + "; " + viaKit.error();
    return outcome;
}

} // namespace dds::generator
