// SPDX-License-Identifier: MIT
#pragma once

#include "cli/sweep_command.h"
#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"
#include "protocol/report.h"
#include "setup/setup.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dds::cli {

// The SCPI messages that make a server's generator receive what a command sends to one
// attached here: each page's whole Set in one message, from the inputs the command checked,
// so that the server runs the same page function on the same texts.

// A page's number text ("5.", "-0", "007") as SCPI decimal data ("5", "0", "7").
std::string scpiNumber(std::string_view pageText);

// APPL FREQ[,POW|KEEP[,INT|EXT|KEEP[,SOFT|PAN|KEEP]]]: the Manual page's Set; what the
// change leaves out is KEEP, which the server fills from the generator's status.
std::string manualMessage(const control::ManualChange &change);
std::string presetsMessage(const control::PresetsInputs &inputs);
// The table and the state in one: POW:CORR:DATA V1,...,V12,ON|OFF.
std::string correctionMessage(const control::CorrectionInputs &inputs);
std::string pllMessage(const control::PllInputs &inputs);
// `apply`'s pages in its order: PLL, correction, presets, manual.
std::vector<std::string> setupMessages(const setup::Setup &setup);

// The sweep settings that make INITiate start the sweep `sweep` would start here, every one
// of them, so that nothing another client left on the server changes it. BadInput for what
// has no SCPI counterpart: --count, --level and --list.
std::vector<std::string> sweepMessages(const SweepArguments &arguments,
                                       const SweepRequest &request);

// The status report that SYST:STAT?'s answer describes (every field of a status report
// is in it); nothing for an answer that is not one.
std::optional<protocol::StatusReport> statusFromScpi(std::string_view answer);

} // namespace dds::cli
