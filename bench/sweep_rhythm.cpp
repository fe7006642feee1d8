// SPDX-License-Identifier: MIT
#include "bench_cases.h"
#include "interval_stats.h"
#include "run_for.h"
#include "support/window_fixture.h"

#include "app/sweep_display.h"
#include "protocol/report.h"
#include "support/window_controls.h"

#include <QTabWidget>

#include <cmath>
#include <cstdio>

using dds::test::widget;

namespace {

// One 10 ms sweep in the window; with the Sweep page shown, its display of the running sweep
// redraws (offscreen, but painted) all along.
bool rhythmOnce(int seconds, bool sweepPageShown) {
    // Each call builds its own window and generator, so the hidden and the shown pass share no
    // state.
    dds::test::WindowFixture b({.sweepPacing = dds::generator::SweepPacing::Thread});
    if (!b.waitConnected()) {
        std::puts("sweep: the simulated generator did not connect");
        return false;
    }
    const SweepDisplay &display = *widget<SweepDisplay>(*b.form, "SweepDisplay");
    if (sweepPageShown) {
        widget<QTabWidget>(*b.form, "PageControl1")
            ->setCurrentWidget(widget<QWidget>(*b.form, "Sweep"));
        b.form->show();
    }
    constexpr int intervalMs = 10;
    widget<QLineEdit>(*b.form, "Edit_sweep_time")->setText(QString::number(intervalMs));
    // Emptied just before the start, so that reports sent while connecting or setting up do not
    // count as sweep points.
    b.generator->clearWireLog();
    b.form->Button_sweep_startClick();
    // Only the difference from this count is judged, so redraws made before the sweep do not
    // matter.
    const int redrawsBefore = display.refreshCount();
    runFor(seconds * 1000);
    b.form->Button_sweep_stopClick();
    const int redraws = display.refreshCount() - redrawsBefore;

    std::vector<std::chrono::steady_clock::time_point> times;
    // Other commands in the log are skipped; counting them would put false short intervals into
    // the statistics.
    for (const auto &entry : b.generator->wireLog())
        if (entry.report[dds::protocol::layout::CodeOffset] == dds::protocol::CMD_OUTPUT)
            times.push_back(entry.at);
    // One point has no interval, and the span it gives would be zero, which the rate below divides
    // by.
    if (times.size() < 2) {
        std::puts("sweep: no points reached the generator");
        return false;
    }
    const auto stats = intervalStats(intervalsMs(times));
    const double spanMs =
        std::chrono::duration<double, std::milli>(times.back() - times.front()).count();
    // N points enclose N - 1 intervals: 1001 points over 10000 ms give 1000 intervals, so 100
    // points/s and a drift of 0 ms.
    const double perSecond = static_cast<double>(times.size() - 1) * 1000.0 / spanMs;
    const double driftMs = spanMs - static_cast<double>(times.size() - 1) * intervalMs;

    std::printf("sweep rhythm: %d ms sweep for %d s, simulated generator, status poll running%s\n",
                intervalMs, seconds,
                sweepPageShown ? ", Sweep page shown (its sweep display redrawing)" : "");
    std::printf("  points %zu, %.2f points/s, drift %+.2f ms over %.0f ms\n", times.size(),
                perSecond, driftMs, spanMs);
    std::printf("  interval at the generator: %s\n", describe(stats).c_str());
    if (sweepPageShown)
        std::printf("  sweep display redrawn %d times, %.1f/s\n", redraws,
                    redraws * 1000.0 / (seconds * 1000.0));
    // The drift may reach two intervals, 20 ms, however long the sweep runs, so a small error
    // repeated at every point fails a long run. The 2 added to the redraw limit leaves room for
    // redraws at the edges of the measured time.
    const bool ok = perSecond >= 99.0 && std::fabs(stats.p99 - intervalMs) <= 2.0 &&
                    std::fabs(driftMs) <= 2.0 * intervalMs &&
                    redraws <= seconds * SweepDisplay::RefreshRate + 2;
    std::printf("  goal (>= 99 points/s, p99 within 2 ms of 10 ms, no drift%s): %s\n",
                sweepPageShown ? ", <= 30 redraws/s" : "", ok ? "met" : "MISSED");
    return ok;
}

} // namespace

// Both passes run before their results are combined; joining the calls with && would skip the
// second pass, and its figures, whenever the first missed its goal.
bool runSweepRhythm(int seconds) {
    const bool hidden = rhythmOnce(seconds, false);
    const bool shown = rhythmOnce(seconds, true);
    return hidden && shown;
}
