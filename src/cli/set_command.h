// SPDX-License-Identifier: MIT
#pragma once

#include "control/manual_page.h"
#include "protocol/report.h"
#include "protocol/report_codec.h"

#include <optional>
#include <string>
#include <vector>

namespace dds::cli {

// `set FREQ [POWER] [--clock internal|external] [--control software|panel]`: what the
// Manual settings page's Set sends for the same values. A setting left out keeps what the
// generator reports, so a script that sets only the frequency changes nothing else.
struct SetRequest {
    control::ManualChange change; // the values given; the rest are left out

    bool needsStatus() const { return change.needsStatus(); }
};

// Checks every value the way the Manual page does, refusing (BadInput) what the page would
// replace by its fallback. FREQ takes Hz, kHz or MHz (MHz without a unit), POWER dBm.
SetRequest parseSet(const std::string &frequency, const std::optional<std::string> &power,
                    const std::optional<std::string> &clock,
                    const std::optional<std::string> &control);

// The reports in the page's order: control mode, clock source, output setting. Settings not
// given come from `current`, the generator's last status, as control::manualSet takes them;
// nothing when one is needed (needsStatus()) and there is none.
std::vector<protocol::OutputReport> setReports(const SetRequest &request,
                                               const protocol::StatusReading *current);

} // namespace dds::cli
