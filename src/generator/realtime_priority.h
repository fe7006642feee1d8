// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace dds::generator {

// How a thread's priority was raised, as audio programs do it.
struct PriorityOutcome {
    enum class Way { Direct, RealtimeKit, Normal };
    Way way = Way::Normal;
    int priority = 0; // the SCHED_FIFO priority; 0 for Normal
    std::string why;  // Normal: what was tried and why it failed

    // "SCHED_FIFO 20 (set directly)", "SCHED_FIFO 20 (through RealtimeKit)",
    // "normal (no RLIMIT_RTPRIO; RealtimeKit: ...)".
    std::string describe() const;
};

// The SCHED_FIFO priority asked for: above the desktop's usual real-time users (audio at
// 5 to 10 under RealtimeKit's limit), far below the kernel's own threads.
inline constexpr int SweepPriority = 20;

// Makes the thread (a Linux thread id of this process) SCHED_FIFO: directly where the process
// may (root, or RLIMIT_RTPRIO), else through RealtimeKit over the system bus (setting
// RLIMIT_RTTIME as it requires, and taking its maximum priority when lower), else leaves it
// as it is. Blocks for the D-Bus call: not for the UI thread. Never fails.
PriorityOutcome raiseToRealtime(int threadId, int priority = SweepPriority);

} // namespace dds::generator
