// SPDX-License-Identifier: MIT
#pragma once

#include "control/page_result.h"

#include <array>
#include <string>

namespace dds::control {

// One correction value per 10 MHz, 10 to 120 MHz, in whole microwatts. Refusal::index is
// the field's index, 0 for 10 MHz.
inline constexpr int CorrectionFieldCount = 12;

// Field (0 for 10 MHz … 11 for 120 MHz) that point k (0..12) takes its value from: points
// 0 and 1 both carry the 10 MHz value, point k the value for k × 10 MHz.
constexpr int correctionFieldOf(int point) {
    return point == 0 ? 0 : point - 1;
}

// The Power correction page; defaults are the window's initial contents.
struct CorrectionInputs {
    std::array<std::string, CorrectionFieldCount> values = {
        "8000", "6800", "6800", "7100", "7500", "7900",
        "8100", "8500", "9000", "9200", "9400", "10000",
    };
    bool correctionOn = true; // the check box

    bool operator==(const CorrectionInputs &) const = default;
};

struct CorrectionResult : PageResult {
    std::array<FieldResult, CorrectionFieldCount> values;
};

// Set of the Power correction page. Returns the twelve validated values (fallback 10000)
// and the thirteen store-correction-point reports (codes 37 to 49) followed by the
// correction state (on or off, applied). Every value is read as a whole number before the
// first report is issued: a value that is not one gives the error and no report at all,
// so the generator is never left with half a new table.
CorrectionResult correctionSet(const CorrectionInputs &inputs);

} // namespace dds::control
