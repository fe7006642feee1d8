// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

namespace dds::device {

// Reader and writer threads of all devices that have not ended yet. Raised by the owner
// before the thread starts and lowered by the thread as the last thing it does, so a
// test never sees a started thread missing from the count.
inline std::atomic<int> runningDeviceThreads{0};

} // namespace dds::device
