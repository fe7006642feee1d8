// SPDX-License-Identifier: MIT
#include "bench_cases.h"
#include "interval_stats.h"
#include "run_for.h"
#include "support/digit_wheel.h"
#include "support/window_controls.h"
#include "support/window_fixture.h"
#include "support/wire_log.h"

#include "protocol/report.h"
#include "protocol/report_codec.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <vector>

using dds::test::turnWheel;
using dds::test::widget;
using Clock = std::chrono::steady_clock;

namespace {

// The digit the benchmark turns: the units of "100" MHz.
constexpr int UnitsDigit = 2;
// Low-speed USB HID: a report every 8 ms; the slower one stands for a busy device.
constexpr std::chrono::milliseconds DeviceWrites[] = {std::chrono::milliseconds(0),
                                                      std::chrono::milliseconds(8)};
// No entry may be zero, since measureBurst divides by the write time to find how many reports the
// device can take.
constexpr std::chrono::milliseconds BurstWrites[] = {std::chrono::milliseconds(8),
                                                     std::chrono::milliseconds(20)};

// Waits for the connection and a first data event, shows the window, and then selects whichever
// tab holds the frequency field, so the order of the tabs does not matter. The visibility of the
// field decides the result, which also covers the case where no tab holds it.
bool showManualPage(dds::test::WindowFixture &b) {
    if (!b.waitConnected() || !b.waitForDataEvents(1))
        return false;
    TForm1 &form = *b.form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    auto *pages = widget<QTabWidget>(form, "PageControl1");
    QLineEdit *frequency = widget<QLineEdit>(form, "Edit_man_freq");
    for (int page = 0; page < pages->count(); ++page) {
        if (pages->widget(page)->isAncestorOf(frequency))
            pages->setCurrentIndex(page);
    }
    return frequency->isVisible();
}

// Taken before a wheel step, this count serves measureLatency as the index of the first report
// that follows the step.
std::size_t outputCount(const dds::sim::SimulatedGenerator &generator) {
    return dds::test::countReports(generator, dds::protocol::CMD_OUTPUT);
}

// Wheel steps `gapMs` apart, alternately up and down, each timed from the wheel event to
// the report's arrival at the generator; the window's status poll runs all along.
bool measureLatency(dds::test::WindowFixture &b, std::chrono::milliseconds write, int steps,
                    int gapMs) {
    b.generator->setWriteDelay(write);
    QLineEdit &frequency = *widget<QLineEdit>(*b.form, "Edit_man_freq");
    frequency.setText("100");
    // Gives a report caused by setting the text time to go out, so that it is not taken for the
    // answer to the first wheel step.
    runFor(50);
    b.generator->clearWireLog();
    std::vector<double> latencies;
    std::size_t missing = 0;
    for (int step = 0; step < steps; ++step) {
        const std::size_t before = outputCount(*b.generator);
        const Clock::time_point wheel = Clock::now();
        // Even steps go up and odd steps go down, so the field stays around 100 over all the steps
        // instead of drifting through its range.
        turnWheel(frequency, UnitsDigit, step % 2 == 0 ? 1 : -1);
        runFor(gapMs);
        // With 5 output reports logged before the step, entries[5] is the first one after it. This
        // holds only while commandEntries lists the same reports that outputCount counts.
        const auto entries = dds::test::commandEntries(*b.generator);
        if (entries.size() <= before) {
            ++missing;
            continue;
        }
        latencies.push_back(
            std::chrono::duration<double, std::milli>(entries[before].at - wheel).count());
    }
    const IntervalStats stats = intervalStats(latencies);
    std::printf("  device write %2lld ms: %s, not arrived within %d ms: %zu\n",
                static_cast<long long>(write.count()), describe(stats).c_str(), gapMs, missing);
    // Steps without a report in time add no latency and so cannot raise the percentile; they have
    // to fail the goal on their own.
    return missing == 0 && stats.p99 < 20.0;
}

// 100 wheel steps in one second: what reaches the generator, and whether it ends on the
// value the field ends on.
bool measureBurst(dds::test::WindowFixture &b, std::chrono::milliseconds write) {
    b.generator->setWriteDelay(write);
    QLineEdit &frequency = *widget<QLineEdit>(*b.form, "Edit_man_freq");
    // The decimal is needed here: in "100.0" the units are at index 2, the point at 3 and the
    // tenths at 4, which is UnitsDigit + 2.
    frequency.setText("100.0");
    runFor(50);
    b.generator->clearWireLog();
    constexpr int Steps = 100;
    constexpr int GapMs = 10;
    const Clock::time_point start = Clock::now();
    for (int step = 0; step < Steps; ++step) {
        turnWheel(frequency, UnitsDigit + 2, 1); // the tenths: 100.0 to 110.0
        runFor(GapMs);
    }
    const double spanMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // 100 steps of 0.1 MHz take 100.0 MHz to 110.0 MHz, which is 110'000'000'000 mHz.
    const std::uint64_t last = 110'000'000'000;
    // A slow device may still be writing when the last step is made, so the final value gets up to
    // 2 s to arrive.
    const bool ended =
        QTest::qWaitFor([&] { return b.generator->state().frequencyMillihertz == last; }, 2000);
    // Keeps watching after the value has arrived, so that a stray later report would become the
    // last entry and fail the check below.
    runFor(100);
    const auto entries = dds::test::commandEntries(*b.generator);
    // Runs from the first step to the last arrival, not to the last step, because writes that
    // finish after the turning also used device time.
    const double writtenMs =
        entries.empty()
            ? 0
            : std::chrono::duration<double, std::milli>(entries.back().at - start).count();
    // The generator's state shows the frequency alone; comparing the encoded report checks every
    // byte of the last command.
    const bool lastIsLast =
        !entries.empty() && entries.back().report == dds::protocol::encodeCommand(
                                                         dds::protocol::CMD_OUTPUT, last, 10'000);
    // The device takes one report per write; the status poll takes some of those turns.
    const double canTake = writtenMs / static_cast<double>(write.count()) + 1;
    std::printf("  device write %2lld ms: %d steps in %.0f ms, %zu output settings written "
                "(device takes at most %.0f in %.0f ms), ends on %s\n",
                static_cast<long long>(write.count()), Steps, spanMs, entries.size(), canTake,
                writtenMs, ended && lastIsLast ? "the last value" : "ANOTHER VALUE");
    // With 20 ms writes and the last arrival at 1000 ms the device can take 1000 / 20 + 1 = 51
    // reports, so the 100 steps must have been merged into fewer settings. An empty log fails
    // through lastIsLast.
    return ended && lastIsLast && static_cast<double>(entries.size()) <= canTake;
}

} // namespace

bool runTuning() {
    dds::test::WindowFixture b;
    if (!showManualPage(b)) {
        std::puts("tuning: the window did not show the Manual page");
        return false;
    }
    bool ok = true;
    std::puts("tuning by the digit: wheel step to the report at the simulated generator, "
              "status poll running (500 ms)");
    // The results are combined with &=, which calls measureLatency for every write time even after
    // a miss, so all the figures are printed.
    for (const auto write : DeviceWrites)
        ok &= measureLatency(b, write, 300, 25);
    std::printf("  goal (p99 under 20 ms): %s\n", ok ? "met" : "MISSED");
    std::puts("100 wheel steps in one second:");
    // Kept apart from ok so that each goal is reported by itself; the return value needs both.
    bool burst = true;
    for (const auto write : BurstWrites)
        burst &= measureBurst(b, write);
    std::printf("  goal (no more than the device takes, ending on the last value): %s\n",
                burst ? "met" : "MISSED");
    return ok && burst;
}
