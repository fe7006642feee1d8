// SPDX-License-Identifier: MIT
#pragma once

#include "cli/command_line.h"

namespace dds::cli {

// What each command does once its arguments are parsed; each returns the exit code.
int runList(const Invocation &invocation);
int runStatus(const Invocation &invocation);
int runSet(const Invocation &invocation);
int runSweep(const Invocation &invocation);
int runPresets(const Invocation &invocation);
int runCorrection(const Invocation &invocation);
int runPll(const Invocation &invocation);

} // namespace dds::cli
