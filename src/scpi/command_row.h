// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dds::scpi {

class Arguments;
class ClientStatus;
class Dispatcher;
struct Outcome;

// What a command's handler is given for one unit.
struct Call {
    Dispatcher &server;
    Arguments &args;
    ClientStatus &client;
    // The numeric suffix of the node that takes one; 1 when it was left out.
    int suffix;
    // What the unit asks of the session beyond its response (*OPC, *WAI).
    Outcome &outcome;
};

// A set checks its own parameters and raises its errors on the client.
using SetHandler = void (*)(Call &call);
// A query is given no parameters (checked before); its response, or nothing having raised
// the error.
using QueryHandler = std::optional<std::string> (*)(Call &call);

// One command: its header, what a set does and what a query answers. A form the command
// does not have is left null, and its header is then undefined in that form.
struct CommandRow {
    // Header in the standard's notation: long form with the short form in upper case,
    // optional nodes in brackets, '#' after a node that takes a numeric suffix.
    std::string_view header;
    SetHandler set = nullptr;
    QueryHandler query = nullptr;
};

// Each page's rows, in the file named for it.
std::span<const CommandRow> commonCommands();     // IEEE 488.2 and SYSTem
std::span<const CommandRow> stateCommands();      // *SAV, *RCL, MMEMory
std::span<const CommandRow> manualCommands();     // Manual settings page
std::span<const CommandRow> correctionCommands(); // Power correction page
std::span<const CommandRow> presetsCommands();    // Presets page
std::span<const CommandRow> pllCommands();        // PLL settings page
std::span<const CommandRow> sweepCommands();      // Sweep page, INITiate and ABORt
std::span<const CommandRow> sweepKindCommands();  // what INITiate sweeps and how often

} // namespace dds::scpi
