// SPDX-License-Identifier: MIT
#pragma once

#include "cli/command_line.h"

namespace dds::cli {

// `dds-ctl serve`: the SCPI server on TCP until Ctrl-C; what `dds-ctl --help` says of it.
int runServe(const Invocation &invocation);
CommandSpec serveCommand();

} // namespace dds::cli
