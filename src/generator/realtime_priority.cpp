// SPDX-License-Identifier: MIT
#include "generator/realtime_priority.h"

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

const QString RtkitService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString RtkitPath = QStringLiteral("/org/freedesktop/RealtimeKit1");

// Takes a kernel thread id, not a pthread handle. The reset flag keeps children forked by this
// thread from inheriting real-time scheduling. *why is written only on failure.
bool setFifo(int threadId, int priority, std::string *why) {
    sched_param param{};
    param.sched_priority = priority;
    if (::sched_setscheduler(threadId, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0)
        return true;
    *why = std::string("SCHED_FIFO: ") + std::strerror(errno);
    return false;
}

// Returns -1 with *why set when the call fails; the caller refuses anything below 1, so an error
// and a useless value end the same way.
qlonglong rtkitProperty(const char *name, std::string *why) {
    QDBusInterface properties(RtkitService, RtkitPath,
                              QStringLiteral("org.freedesktop.DBus.Properties"),
                              QDBusConnection::systemBus());
    const QDBusReply<QVariant> reply =
        properties.call(QStringLiteral("Get"), RtkitService, QString::fromLatin1(name));
    if (!reply.isValid()) {
        *why = "RealtimeKit: " + reply.error().message().toStdString();
        return -1;
    }
    return reply.value().toLongLong();
}

// RealtimeKit refuses a process whose real-time threads could run without limit.
bool limitRealtimeRuntime(qlonglong maxMicroseconds, std::string *why) {
    // A finite hard limit no higher than the maximum is kept. With a maximum of 200000, a hard
    // limit of 150000 stays, while an unlimited one becomes 200000.
    rlimit limit{};
    if (::getrlimit(RLIMIT_RTTIME, &limit) == 0 && limit.rlim_max != RLIM_INFINITY &&
        limit.rlim_max <= static_cast<rlim_t>(maxMicroseconds))
        return true;
    // This applies to the whole process, and an unprivileged process cannot raise its hard limit
    // again afterwards.
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(maxMicroseconds);
    if (::setrlimit(RLIMIT_RTTIME, &limit) == 0)
        return true;
    *why = std::string("RLIMIT_RTTIME: ") + std::strerror(errno);
    return false;
}

bool throughRealtimeKit(int threadId, int *priority, std::string *why) {
    if (!QDBusConnection::systemBus().isConnected()) {
        *why = "RealtimeKit: no system bus";
        return false;
    }
    const qlonglong maxPriority = rtkitProperty("MaxRealtimePriority", why);
    const qlonglong maxRuntime = rtkitProperty("RTTimeUSecMax", why);
    // The runtime limit has to be in place before the request below, or it would be refused.
    if (maxPriority < 1 || maxRuntime < 1 || !limitRealtimeRuntime(maxRuntime, why))
        return false;
    *priority = static_cast<int>(std::min<qlonglong>(*priority, maxPriority));
    QDBusInterface rtkit(RtkitService, RtkitPath, RtkitService, QDBusConnection::systemBus());
    // D-Bus matches argument types exactly, hence the explicit 64-bit thread id and 32-bit
    // priority.
    const QDBusMessage reply =
        rtkit.call(QStringLiteral("MakeThreadRealtime"), QVariant::fromValue(qulonglong(threadId)),
                   QVariant::fromValue(quint32(*priority)));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        *why = "RealtimeKit: " + reply.errorMessage().toStdString();
        return false;
    }
    return true;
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
    // Reached for Normal only; why then holds the reasons joined by raiseToRealtime.
    return "normal (" + why + ")";
}

// The direct call comes first because it needs no bus and grants the exact priority. Only if it
// fails is RealtimeKit asked, and if both fail the two reasons are kept, in that order.
PriorityOutcome raiseToRealtime(int threadId, int priority) {
    PriorityOutcome outcome;
    std::string direct;
    if (setFifo(threadId, priority, &direct))
        return {PriorityOutcome::Way::Direct, priority, {}};
    std::string viaKit;
    int granted = priority;
    if (throughRealtimeKit(threadId, &granted, &viaKit))
        return {PriorityOutcome::Way::RealtimeKit, granted, {}};
    outcome.why = direct + "; " + viaKit;
    return outcome;
}

} // namespace dds::generator
