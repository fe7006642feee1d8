// SPDX-License-Identifier: MIT
#pragma once

#include "cli/remote_target.h"
#include "cli/set_command.h"
#include "cli/sweep_command.h"

#include <QString>

#include <string>
#include <vector>

namespace dds::cli {

// The commands run against a SCPI server (--connect), with the values checked as for a
// generator attached here, the same output and the same exit codes: ExitNoGenerator when
// the server cannot be reached, holds no generator or the generator fails; ExitBadInput,
// with the server's error, for what it refuses. Each returns the exit code.

// Pages' Sets, a message each (remote_messages.h), waited for until written.
int runRemotePages(const RemoteTarget &target, const QString &command,
                   const std::vector<std::string> &messages);

// `set`: as runRemotePages, warning first, as here, when the generator is under front-panel
// control and the control mode is left out.
int runRemoteSet(const RemoteTarget &target, const SetRequest &request);

// `status`, once or with `watch` every 500 ms until Ctrl-C, from SYST:STAT?.
int runRemoteStatus(const RemoteTarget &target, bool json, bool watch);

// `sweep`: every setting, then INITiate; until its runs end, --for has passed or Ctrl-C
// (ABORt), then until its last point is written. `messages` are sweepMessages().
int runRemoteSweep(const RemoteTarget &target, const std::vector<std::string> &messages,
                   const SweepRequest &request);

} // namespace dds::cli
