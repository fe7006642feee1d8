// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"
#include "setup/setup.h"

#include <QString>

#include <string>

namespace dds::setup {

// The setup in the file at `path` (readSetup), or why there is none. A file larger than
// MaxSetupBytes is refused without being read whole.
dds::Result<Setup> loadSetup(const QString &path);

// Writes the setup to `path` through a temporary file in the same folder that replaces the
// old one only once it is complete, so a crash or a full disk never leaves half a file. A
// setup that readSetup would not read back (checkSetup) is not written. Refused, saying
// why, when nothing was saved; the old file is then as it was.
dds::Outcome<> saveSetup(const QString &path, const Setup &setup);

} // namespace dds::setup
