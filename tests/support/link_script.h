// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"
#include "protocol/report.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace dds::test {

// What a test puts between the window and the simulated bus: status reports to hand to the
// window as if the generator had sent them, and opens that fail.
struct LinkScript {
    std::mutex mutex;
    std::deque<protocol::StatusReport> reports;
    std::string openError; // non-empty: every open fails with it

    void inject(const protocol::StatusReport &report);
    void failOpens(std::string error);
};

// A backend over inner that follows the script; with nothing scripted it passes every call
// through.
std::unique_ptr<device::HidBackend> makeScriptedBackend(std::unique_ptr<device::HidBackend> inner,
                                                        std::shared_ptr<LinkScript> script);

} // namespace dds::test
