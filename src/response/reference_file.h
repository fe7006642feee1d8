// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_plan.h"
#include "entry/result.h"
#include "response/measurement.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dds::response {

// A through-path run (cable and attenuators, no device under test), kept to be taken off a
// later run point by point: where each point was and the level read there.
struct ReferencePoint {
    std::int64_t millihertz = 0;
    double powerDbm = 0;
    double levelDbm = 0;

    bool operator==(const ReferencePoint &) const = default;
};
using Reference = std::vector<ReferencePoint>;

// Powers closer than this are one power: a file keeps dBm to the thousandth, and a
// microwatt is at most 0.0005 dB at the top of the range.
inline constexpr double PowerTolerance = 0.01;

// The file --save-reference writes: a comment line, the header
// frequency_Hz,power_dBm,level_dBm, one row per point.
std::string referenceText(const std::vector<Measurement> &points);

// A reference file's points; refused with "SOURCE line N: ..." for a row that is not one.
dds::Result<Reference> readReference(std::string_view text, const std::string &source);

// Whether the reference was taken on this plan: the same number of points, each at the same
// frequency (to the millihertz) and power (within PowerTolerance). Refused with the first
// difference: "reference SOURCE was taken at other frequencies: point 3 at 12.5 MHz, ...".
dds::Outcome<> checkReference(const Reference &reference,
                              const std::vector<control::PlannedPoint> &plan,
                              const std::string &source);

// The measured points with the reference's level and the level less it, point by point (a
// reference checked against the plan the points come from).
void applyReference(std::vector<Measurement> &points, const Reference &reference);
Measurement withReference(Measurement point, const ReferencePoint &reference);

} // namespace dds::response
