// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_plan.h"
#include "entry/result.h"
#include "response/response_run.h"

#include <string>
#include <vector>

// The Response view's fields as typed: the plan of `dds-ctl response START STOP --points N
// [--log] --power DBM` (start and stop in MHz), the detector's URL, the settle time in ms
// and the readings per point.
struct ResponseInputs {
    std::string start = "1";
    std::string stop = "200";
    std::string points = "101";
    bool log = true;
    std::string power = "0";
    std::string meter;
    std::string settle = "50";
    std::string average = "1";
};

// The points of a run, every one worked out and checked before the first is sent.
struct ResponsePlan {
    std::vector<dds::control::PlannedPoint> plan;
    std::string kind; // "log frequency sweep, 101 points"
    bool log = false;
};

// What a run needs.
struct ResponseSetup {
    ResponsePlan planned;
    dds::response::RunSettings settings;
    std::string meter;
};

// The plan's fields alone (start, stop, points, log, power), under the rules below.
dds::Result<ResponsePlan> responsePlan(const ResponseInputs &inputs);

// The fields under the rules of `dds-ctl response`: a value that is no number, not whole
// where it must be, or out of its range is refused with one line naming the field ("points
// '1' is out of range (allowed: 2 to 10000)"), a frequency outside 1 to 200 MHz by the plan
// ("point 1: frequency 0.5 MHz not in 1 to 200 MHz"), a detector URL that is none by what is
// wrong with it. Nothing is opened or sent here.
dds::Result<ResponseSetup> responseSetup(const ResponseInputs &inputs);
