// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/command_row.h"
#include "scpi/program_message.h"

#include <optional>
#include <vector>

namespace dds::scpi {

// Every page's rows.
std::vector<std::span<const CommandRow>> commandTables();

struct CommandMatch {
    const CommandRow *row = nullptr;
    // The numeric suffix of the node that takes one; 1 when it was left out.
    int suffix = 1;
};

// The command a unit's header names, in the form it is used (set or query); nothing when
// the header is undefined, or names a command without that form.
std::optional<CommandMatch> findCommand(const ProgramUnit &unit);

} // namespace dds::scpi
