// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report.h"
#include "sim/simulated_generator.h"

namespace dds::sim {

enum class ReportOutcome {
    StatusRequest, // to be answered with a status report
    Accepted,      // applied; the acknowledge bit has toggled
    Ignored,       // unknown code, or an output setting in front-panel mode
};

// What the generator does with one report from the host.
ReportOutcome applyReport(GeneratorState &state, const protocol::OutputReport &report);

protocol::StatusReport encodeStatus(const GeneratorState &state);

} // namespace dds::sim
