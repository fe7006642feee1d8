// SPDX-License-Identifier: MIT
#pragma once

#include "setup/setup.h"

#include <QString>

#include <optional>
#include <string>

namespace dds::setup {

// The setup in the file at `path` (readSetup), or nothing and the reason in `error`. A file
// larger than MaxSetupBytes is refused without being read whole.
std::optional<Setup> loadSetup(const QString &path, std::string &error);

// Writes the setup to `path` through a temporary file in the same folder that replaces the
// old one only once it is complete, so a crash or a full disk never leaves half a file. A
// setup that readSetup would not read back (checkSetup) is not written. False, and the
// reason in `error`, when nothing was saved; the old file is then as it was.
bool saveSetup(const QString &path, const Setup &setup, std::string &error);

} // namespace dds::setup
