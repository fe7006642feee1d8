// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"
#include "device/wire_log.h"
#include "entry/result.h"
#include "generator/program_options.h"

#include <memory>
#include <string>

namespace dds::generator {

// The HID stack a program runs on, and its wire log when one was asked for.
struct ChosenBackend {
    std::unique_ptr<device::HidBackend> backend;
    std::shared_ptr<device::WireLog> wireLog; // nullptr without --wire-log
};

// hidapi, or a simulated bus with one generator plugged in (the bus lives as long as the
// backend), wrapped in the wire log when asked. Refused, saying why, when the wire log
// cannot be written.
dds::Result<ChosenBackend> chooseBackend(const ProgramOptions &options);

} // namespace dds::generator
