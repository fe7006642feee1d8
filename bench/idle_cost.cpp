// SPDX-License-Identifier: MIT
#include "bench_cases.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

// User plus system CPU time of a process, in clock ticks.
long long cpuTicks(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The command name may itself hold spaces and parentheses, so the split starts behind the last
    // ')' and the space after it.
    const QByteArray stat = f.readAll();
    // Fields after the parenthesised command name: state is field 3, utime 14, stime 15.
    const auto fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Field 3 lands at index 0, so field N is at N - 3: utime at 11, stime at 12, which needs 13
    // entries.
    if (fields.size() < 13)
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

// Reads the peak resident size, or gives -1 when the file cannot be opened or has no such line.
long long peakKiB(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

} // namespace

bool runIdleCost(int seconds) {
    QProcess panel;
    auto env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    panel.setProcessEnvironment(env);
    panel.start(QStringLiteral(DDS_PANEL_PATH), {QStringLiteral("--simulate")});
    if (!panel.waitForStarted(5000)) {
        std::puts("idle: dds-panel did not start");
        return false;
    }
    const qint64 pid = panel.processId();
    QThread::sleep(2); // start-up and connection are not idle time
    const long long before = cpuTicks(pid);
    QThread::sleep(static_cast<unsigned long>(seconds));
    const long long after = cpuTicks(pid);
    // Must come before terminate(): the /proc entry goes away with the process.
    const long long peak = peakKiB(pid);
    panel.terminate();
    panel.waitForFinished(5000);

    // Ticks over ticks per second are CPU seconds. At 100 ticks per second, 9 ticks in 30 s give
    // 100 * 9 / 3000 = 0.3 %.
    const double share = 100.0 * static_cast<double>(after - before) /
                         (static_cast<double>(sysconf(_SC_CLK_TCK)) * seconds);
    std::printf("idle cost: dds-panel --simulate (offscreen), connected and polling, %d s\n",
                seconds);
    std::printf("  CPU %.3f %% of one core (%lld ticks), peak memory %lld KiB\n", share,
                after - before, peak);
    // Two failed reads of -1 would give a share of 0 and pass, so both samples must be
    // non-negative.
    const bool ok = before >= 0 && after >= 0 && share < 0.5;
    std::printf("  goal (under 0.5 %% of one core): %s\n", ok ? "met" : "MISSED");
    return ok;
}
