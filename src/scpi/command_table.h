// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/program_message.h"

#include <optional>
#include <span>
#include <string_view>

namespace dds::scpi {

enum class Command {
    // IEEE 488.2 common commands.
    Cls,
    Ese,
    Esr,
    Idn,
    Opc,
    Rcl,
    Rst,
    Sav,
    Sre,
    Stb,
    Tst,
    Wai,
    // SYSTem.
    SystemError,
    SystemErrorCount,
    SystemVersion,
    SystemRemote,
    SystemLocal,
    SystemStatus,
    // Setups saved and recalled by name (state_commands.cpp).
    MemoryStoreState,
    MemoryLoadState,
    // Manual settings page.
    Frequency,
    Power,
    ClockSource,
    ManualApply, // the whole page at once
    // Power correction page.
    CorrectionState,
    CorrectionData,
    // Presets page.
    Preset,
    PresetData,
    // PLL settings page.
    PllMultiplier,
    PllPump,
    PllSampleClock,
    PllData, // the whole page at once
    // Sweep page.
    SweepStart,
    SweepStop,
    SweepStep,
    SweepDwell,
    SweepPower,
    SweepState,
    Initiate,
    Abort,
    // What INITiate sweeps and how often (sweep_commands.cpp).
    FrequencyMode,
    SweepPoints,
    SweepSpacing,
    SweepShape,
    SweepDirection,
    PowerMode,
    PowerStart,
    PowerStop,
    SweepPowerStep,
    ListFrequency,
    ListPower,
    ListDwell,
    ListPoints,
    InitiateContinuous,
    SweepCount,
};

// The commands up to MemoryLoadState belong to no page: the common commands, SYSTem and
// MMEMory.
constexpr bool isPageCommand(Command command) {
    return command > Command::MemoryLoadState;
}

// The commands from FrequencyMode on choose the kind of sweep INITiate starts.
constexpr bool isSweepKindCommand(Command command) {
    return command >= Command::FrequencyMode;
}

// Which forms of a command exist.
enum class Forms { Set, Query, Both };

struct CommandEntry {
    // Header in the standard's notation: long form with the short form in upper case,
    // optional nodes in brackets, '#' after a node that takes a numeric suffix.
    std::string_view pattern;
    Command command;
    Forms forms;
};

std::span<const CommandEntry> commandTable();

struct CommandMatch {
    Command command;
    // The numeric suffix of the node that takes one; 1 when it was left out.
    int suffix = 1;
};

// The command a unit's header names, in the form it is used (set or query); nothing when
// the header is undefined, or names a command without that form.
std::optional<CommandMatch> findCommand(const ProgramUnit &unit);

} // namespace dds::scpi
