// SPDX-License-Identifier: MIT
#pragma once

#include "device/hid_backend.h"
#include "sim/simulated_generator.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dds::sim {

// What the bus, its backends and their connections share. Backends and connections hold
// it weakly: once the bus is gone they see an empty bus.
struct BusCore {
    struct Entry {
        std::uint64_t id; // never reused, so a replugged device is a new attachment
        device::HidDeviceInfo info;
        std::shared_ptr<SimulatedGenerator> generator; // null for any other device
    };

    std::mutex mutex;
    // Signalled when an answer may have been queued or a device has left.
    std::condition_variable wake;
    std::vector<Entry> entries; // in plug order
    std::uint64_t lastId = 0;
    std::vector<std::weak_ptr<const std::function<void()>>> watchers;

    // The caller holds the mutex.
    bool isPlugged(std::uint64_t id) const {
        for (const Entry &entry : entries)
            if (entry.id == id)
                return true;
        return false;
    }
};

} // namespace dds::sim
