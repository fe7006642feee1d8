// SPDX-License-Identifier: MIT
#pragma once

#include "setup/setup.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dds::setup {

// A setup is a few KiB; a file far bigger is not one, and is refused unread.
inline constexpr std::size_t MaxSetupBytes = 1024 * 1024;
inline constexpr std::string_view TooLargeError = "setup: the file is larger than 1 MiB";

// A whole setup, or the one message saying why there is none.
struct SetupResult {
    std::optional<Setup> setup;
    std::string error; // "setup: version 2 is not supported"; empty with a setup
};

// A setup file's bytes (README.md) to the pages it holds. Every value is checked by the
// pages' own rules: one the window would replace by its fallback, a word not in its list,
// a key this version does not know, or a sweep plan control::planSweep refuses gives the
// error and no setup at all.
SetupResult readSetup(std::string_view bytes);

// Why readSetup would not give this setup back from what writeSetup makes of it, with the
// texts quoted as they stand; nothing when it would.
std::optional<std::string> checkSetup(const Setup &setup);

} // namespace dds::setup
