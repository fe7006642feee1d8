// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"

#include <string_view>

namespace dds::test {

// What an emulated detector does wrong, from its reading number `afterReadings` + 1 on
// (the readings before it are good, so a run keeps them).
enum class DetectorFault {
    None,
    Garbage,    // the reading is an unreadable line
    Silent,     // the reading never comes
    Close,      // the cable is pulled instead of the reading
    ErrorQueue, // the instrument refuses the frequency (an error queue entry)
};

struct FaultPlan {
    DetectorFault fault = DetectorFault::None;
    int afterReadings = 0;
};

// "none", "garbage", "silent", "close" or "error", optionally ":N" (after N good readings).
Result<FaultPlan> parseFaultPlan(std::string_view text);

} // namespace dds::test
