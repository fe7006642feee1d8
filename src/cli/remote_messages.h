// SPDX-License-Identifier: MIT
#pragma once

#include "cli/generator_link.h"
#include "control/correction_page.h"
#include "control/manual_page.h"
#include "control/pll_page.h"
#include "control/presets_page.h"

#include <cstdint>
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
// The message of a page's Set, from its inputs.
std::string pageMessage(const PageInputs &inputs);

// The sweep settings that make INITiate start the sweep the run would start here, every one
// of them, so that nothing another client left on the server changes it. The page's own
// sweep and a sweep by points go as their settings; a level sweep and a list as the list of
// their points, and a sweep with --count as the list of its first points, one run: each point
// the same frequency, power and dwell. BadInput for a count beyond what a list holds.
std::vector<std::string> sweepMessages(const SweepRun &run);

// A power the list sends as it converts to `microwatts` at the server, in dBm: the text the
// server reads back to the same output setting.
std::string listPowerText(std::int32_t microwatts);

} // namespace dds::cli
