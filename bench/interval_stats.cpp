// SPDX-License-Identifier: MIT
#include "interval_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

// Taken by value because it is sorted here. An empty series returns all zeros before anything is
// indexed or divided.
IntervalStats intervalStats(std::vector<double> ms) {
    IntervalStats s;
    s.count = ms.size();
    if (ms.empty())
        return s;
    std::sort(ms.begin(), ms.end());
    // Nearest-rank percentile: rank ceil(q * n), less one for the index. With 10 values p50 is
    // index 4 and p99 is index 9, the largest.
    auto at = [&](double q) {
        auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(ms.size()))) - 1;
        return ms[std::min(i, ms.size() - 1)];
    };
    s.p50 = at(0.50);
    s.p99 = at(0.99);
    s.max = ms.back();
    s.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    return s;
}

// N times give N - 1 intervals, so fewer than two times give none.
std::vector<double> intervalsMs(const std::vector<std::chrono::steady_clock::time_point> &times) {
    std::vector<double> out;
    for (std::size_t i = 1; i < times.size(); ++i)
        out.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
    return out;
}

std::string describe(const IntervalStats &s) {
    char text[160];
    std::snprintf(text, sizeof text, "n=%zu  mean %.3f ms  p50 %.3f ms  p99 %.3f ms  max %.3f ms",
                  s.count, s.mean, s.p50, s.p99, s.max);
    return text;
}
