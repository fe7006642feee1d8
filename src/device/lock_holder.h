// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace dds::device {

// Who holds a generator's lock now (GeneratorLock), looked up without taking or touching
// it: "dds-panel (pid 1234)", "another program" when the holder has not written its name
// (yet), nothing when the generator is free. The kernel's list of file locks
// (/proc/locks) tells whether the lock file is held; where it cannot be read, nothing.
std::optional<std::string> lockHolder(const std::wstring &serial, const std::string &path);

// "<pid> <program>" as the holder wrote it at the start of the open lock file fd, in the
// words above; the file may hold anything, so only a number and printable ASCII are taken
// from it.
std::string describeHolder(int fd);

} // namespace dds::device
