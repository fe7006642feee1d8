// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"

#include <memory>
#include <string>

namespace dds::cli {

// Where the generator is: USB, or a simulated generator of this process's own.
struct BackendOptions {
    bool simulate = false;
    std::string wireLogPath; // empty: no wire log
};

// The backend both front ends drive: hidapi, or a simulated bus with one generator plugged
// in (the bus lives as long as the backend), wrapped in a wire log when asked. nullptr, with
// the reason in *error, when the wire log cannot be written.
std::unique_ptr<device::HidBackend> makeBackend(const BackendOptions &options, std::string *error);

} // namespace dds::cli
