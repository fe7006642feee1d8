// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"
#include "setup/setup.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dds::setup {

// A setup is a few KiB; a file far bigger is not one, and is refused unread.
inline constexpr std::size_t MaxSetupBytes = 1024 * 1024;
inline constexpr std::string_view TooLargeError = "setup: the file is larger than 1 MiB";

// A setup file's bytes (README.md) to the pages it holds: a whole setup, or the one message
// saying why there is none ("setup: version 2 is not supported"). Every value is checked by
// the pages' own rules: one the window would replace by its fallback, a word not in its
// list, a key this version does not know, or a sweep plan control::planSweep refuses gives
// the message and no setup at all.
dds::Result<Setup> readSetup(std::string_view bytes);

// Refused, saying why, when readSetup would not give this setup back from what writeSetup
// makes of it, with the texts quoted as they stand.
dds::Outcome<> checkSetup(const Setup &setup);

} // namespace dds::setup
