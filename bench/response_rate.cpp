// SPDX-License-Identifier: MIT
#include "bench_cases.h"

#include "app/generator_outlet.h"
#include "control/sweep_plan.h"
#include "generator/generator.h"
#include "response/response_run.h"
#include "sim/simulated_bus.h"
#include "sim/simulated_generator.h"
#include "support/fake_detector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

namespace {

// Times whole response runs over a 200-point plan and compares them with a limit worked out from
// the measured cost of writing one report. One simulated generator is connected once and shared by
// every measurement. The single-report time is taken first, because the limit of each later run is
// built from it. Both the single-report timing and the runs walk the same plan, so their figures
// cover the same reports. A run that does not complete ends the benchmark as failed.
constexpr int Points = 200;
constexpr double Goal = 1.10;

std::vector<dds::control::PlannedPoint> plan() {
    dds::control::SweepDefinition definition;
    definition.what =
        dds::control::PointsSweep{1e6L, 200e6L, Points, dds::control::SweepSpacing::Logarithmic, 0};
    definition.dwellMs = dds::control::MinDwellMs;
    definition.runs = 1;
    return dds::control::planSweep(definition).plan->cycle;
}

// Seconds for the run, or a negative number when it did not complete.
double timedRun(dds::generator::Generator &generator, std::chrono::milliseconds settle) {
    // Declared before run, so it is destroyed after the run it is handed to.
    GeneratorOutlet outlet(generator);
    // The detector gives the same -10.0 for every reading, so the time measured is that of the run
    // and the writes.
    auto detector = std::make_unique<dds::test::FakeDetector>(
        [] { return std::optional<dds::test::SeenOutput>(dds::test::SeenOutput{}); },
        [](std::int64_t, std::size_t) { return -10.0; });
    dds::response::ResponseRun run(plan(), {settle, 1}, outlet, std::move(detector));
    QEventLoop loop;
    bool completed = false;
    // Connected before start(), so the end of the run cannot come before there is a handler for
    // it.
    QObject::connect(&run, &dds::response::ResponseRun::finished,
                     [&](const dds::response::RunEnd &end) {
                         completed = end.kind == dds::response::RunEnd::Kind::Completed;
                         loop.quit();
                     });
    QElapsedTimer clock;
    clock.start();
    run.start();
    loop.exec();
    // The caller tests for a negative value, so a run that ended any other way cannot pass as a
    // very fast one.
    return completed ? static_cast<double>(clock.nsecsElapsed()) / 1e9 : -1;
}

// The mean time from submitting one output report to its being written, alone.
double oneReportSeconds(dds::generator::Generator &generator) {
    const std::vector<dds::control::PlannedPoint> points = plan();
    QElapsedTimer clock;
    clock.start();
    // Each report is submitted only after the one before it is written, so no report waits behind
    // another and the mean is the cost of one alone. If the 200 take 0.4 s, the result is 0.002 s.
    for (const dds::control::PlannedPoint &point : points) {
        QEventLoop loop;
        generator.submit({point.report});
        generator.whenWritten(&loop, [&loop] { loop.quit(); });
        loop.exec();
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9 / Points;
}

} // namespace

bool runResponseRate() {
    auto bus = dds::sim::SimulatedBus::create();
    bus->plugGenerator(std::make_shared<dds::sim::SimulatedGenerator>(L"BENCH"));
    dds::generator::Generator generator(bus->makeBackend());
    generator.takeNow();
    if (!generator.isConnected()) {
        std::puts("response: the simulated generator did not connect");
        return false;
    }
    const double report = oneReportSeconds(generator);
    std::printf("response rate: %d points, a detector answering at once, simulated generator, "
                "status poll running\n",
                Points);
    std::printf("  one report written: %.3f ms\n", report * 1e3);
    bool ok = true;
    for (const int settleMs : {0, 10, 50}) {
        const double seconds = timedRun(generator, std::chrono::milliseconds(settleMs));
        if (seconds < 0) {
            std::printf("  settle %d ms: the run did not complete\n", settleMs);
            return false;
        }
        // For a 10 ms settle and a 2 ms report this is 200 x (0.010 + 0.002) = 2.4 s, so the run
        // passes up to a ratio of 1.10, or 2.64 s.
        const double limit = Points * (settleMs / 1e3 + report);
        const double ratio = seconds / limit;
        // With no settle the limit is the writes alone; the figure is for information.
        const bool counted = settleMs > 0;
        if (counted)
            ok &= ratio <= Goal;
        std::printf("  settle %2d ms: %.3f s, %.1f points/s; limit N x (settle + report) %.3f s, "
                    "%.1f points/s; %.1f %% over%s\n",
                    settleMs, seconds, Points / seconds, limit, Points / limit, (ratio - 1) * 100,
                    counted ? "" : " (not a goal)");
    }
    std::printf("  goal (within 10 %% of N x (settle + report) with a settle): %s\n",
                ok ? "met" : "MISSED");
    return ok;
}
