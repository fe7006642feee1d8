// SPDX-License-Identifier: MIT
#pragma once

// Response plans as a user types them (START STOP in MHz, points, log, power in dBm) and the
// output reports the generator must receive for them, one per point in order: the same
// bytes whichever front end measures (`dds-ctl response`, the window's Response view).

#include "support/control_cases.h"

#include <cstdint>
#include <string>
#include <vector>

namespace response_cases {

struct PlanCase {
    const char *name;
    std::string start; // MHz
    std::string stop;  // MHz
    std::string points;
    bool log = false;
    std::string power; // dBm
    control_cases::Reports reports;
};

inline const std::vector<PlanCase> &planCases() {
    using control_cases::MHz;
    using control_cases::output;
    using control_cases::report;
    static const std::vector<PlanCase> cases = {
        {"log: round values stay round",
         "1",
         "100",
         "3",
         true,
         "0",
         {report("00 20 00 CA 9A 3B 00 E8 03"), output(10 * MHz, 1000), output(100 * MHz, 1000)}},
        {"linear, both ends, rounded to the millihertz",
         "1",
         "2",
         "4",
         false,
         "10",
         {output(1 * MHz, 10'000), output(1'333'333'333, 10'000), output(1'666'666'667, 10'000),
          output(2 * MHz, 10'000)}},
        {"downwards, a fraction of a dBm",
         "3",
         "1",
         "3",
         false,
         "-10.5",
         {output(3 * MHz, 89), output(2 * MHz, 89), output(1 * MHz, 89)}},
        {"log over the whole range",
         "1",
         "200",
         "2",
         true,
         "-25",
         {output(1 * MHz, 3), output(200 * MHz, 3)}},
    };
    return cases;
}

} // namespace response_cases
