// SPDX-License-Identifier: MIT
#pragma once

#include "control/correction_page.h"
#include "plot/plot_data.h"

#include <QString>

#include <array>
#include <string>

// The Power correction page's twelve values as a curve over 10 to 120 MHz: the values as
// typed (a value that is not a whole number is a gap), and marked, the thirteen points the
// generator would receive at Set, read by the page's own Set (an out-of-range value goes
// out as its fallback; a value that is not a whole number stops Set, so nothing is marked).
using CorrectionTexts = std::array<std::string, dds::control::CorrectionFieldCount>;

enum class CurveUnit {
    Microwatts, // the values as typed
    Decibels,   // 10 log10 of each value over the largest one; 0 µW and below are gaps
};

struct CorrectionCurve {
    dds::plot::PlotData plot;
    // What the curve does not show at a glance: each field the page would not take as typed,
    // and what Set does with it. Empty when every field is a whole number in range.
    QString note;
};

CorrectionCurve correctionCurve(const CorrectionTexts &texts, CurveUnit unit);

// The frequency of a correction field (0 for 10 MHz … 11 for 120 MHz), in MHz.
constexpr double correctionFieldMhz(int field) {
    return 10.0 * (field + 1);
}
