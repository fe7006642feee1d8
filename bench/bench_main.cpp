// SPDX-License-Identifier: MIT
// dds-bench: timing figures of the panel against the simulated generator.
//   dds-bench sweep [seconds]   sweep rhythm of a 10 ms sweep
//   dds-bench stall             longest UI event-loop gap with 8 ms device writes
//   dds-bench idle [seconds]    CPU share and peak memory of an idle dds-panel --simulate
//   dds-bench tuning            wheel step to report latency, and a 100-step second
//   dds-bench response          points per second of a 200-point response against its limit
#include "bench_cases.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const std::string what = argc > 1 ? argv[1] : "all";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 0;
    bool ok = true;
    if (what == "sweep" || what == "all")
        ok &= runSweepRhythm(seconds > 0 ? seconds : 10);
    if (what == "stall" || what == "all")
        ok &= runUiStall();
    if (what == "tuning" || what == "all")
        ok &= runTuning();
    if (what == "response" || what == "all")
        ok &= runResponseRate();
    if (what == "idle" || what == "all")
        ok &= runIdleCost(seconds > 0 ? seconds : 30);
    return ok ? 0 : 1;
}
