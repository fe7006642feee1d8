// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <vector>

// Percentiles of a series of intervals, in milliseconds.
struct IntervalStats {
    std::size_t count = 0;
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    double mean = 0;
};

IntervalStats intervalStats(std::vector<double> milliseconds);
std::vector<double> intervalsMs(const std::vector<std::chrono::steady_clock::time_point> &times);
std::string describe(const IntervalStats &stats);
