// SPDX-License-Identifier: MIT
#include "bench_cases.h"
#include "interval_stats.h"
#include "run_for.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using dds::test::widget;

namespace {

// Longest gap between two turns of the UI event loop while `action` runs and the loop then
// runs on for `ms`.
double longestGapMs(int ms, const std::function<void()> &action) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    double longest = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    // A handler that blocks the UI thread delays the next tick, so its duration shows up here as a
    // gap. The normal 1 ms period is part of every figure.
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const auto now = clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    heartbeat.start();
    // Lets the heartbeat settle; the reset after it drops any gap from starting up.
    runFor(50);
    longest = 0;
    last = clock::now();
    // Queued so that the action runs inside the event loop, between heartbeats, as a real click
    // would.
    QTimer::singleShot(0, action);
    runFor(ms);
    return longest;
}

} // namespace

bool runUiStall() {
    dds::test::WindowFixture b({.sweepPacing = dds::generator::SweepPacing::Thread});
    if (!b.waitConnected()) {
        std::puts("stall: the simulated generator did not connect");
        return false;
    }
    constexpr auto writeDelay = std::chrono::milliseconds(8);
    b.generator->setWriteDelay(writeDelay);

    // 14 reports of 8 ms each are 112 ms of writing, so a Set that waited for them on the UI
    // thread would go far past the 16 ms goal.
    const double corr = longestGapMs(400, [&] { b.form->Button_corr_setClick(); });
    widget<QLineEdit>(*b.form, "Edit_sweep_time")->setText("10");
    const double sweep = longestGapMs(3000, [&] { b.form->Button_sweep_startClick(); });
    // Stopped outside the measured time, so the cost of stopping is not part of the sweep's gap.
    b.form->Button_sweep_stopClick();

    std::printf("UI stall: every device write takes %lld ms, 1 ms heartbeat on the UI thread\n",
                static_cast<long long>(writeDelay.count()));
    std::printf("  longest gap during a correction Set (14 reports): %.2f ms\n", corr);
    std::printf("  longest gap during a 10 ms sweep (3 s): %.2f ms\n", sweep);
    const bool ok = corr <= 16.0 && sweep <= 16.0;
    std::printf("  goal (no gap over 16 ms): %s\n", ok ? "met" : "MISSED");
    return ok;
}
