// SPDX-License-Identifier: MIT
#pragma once

#include "cli/command_line.h"

namespace dds::cli {

// The commands of dds-ctl, one file each (<name>_command.cpp): its words for --help, its
// options and what it does.
CommandSpec listCommand();
CommandSpec statusCommand();
CommandSpec setCommand();
CommandSpec sweepCommand();
CommandSpec responseCommand();
CommandSpec presetsCommand();
CommandSpec correctionCommand();
CommandSpec pllCommand();
CommandSpec applyCommand();
CommandSpec setupTemplateCommand(); // setup_template_command.cpp
CommandSpec serveCommand();
CommandSpec discoverCommand();

} // namespace dds::cli
