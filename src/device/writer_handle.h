// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report_outlet.h"

#include <memory>

namespace dds::device {

// The writer queue of one check-out, for a thread other than the main one (the sweep
// engine's): it queues as HidDevice::submit does and never waits on the device. It goes
// quiet once that check-out is checked in; an empty handle takes nothing.
class WriterHandle {
public:
    struct Target;

    WriterHandle() = default;
    explicit WriterHandle(std::weak_ptr<Target> target) : target_(std::move(target)) {}

    // False, with nothing queued, once the check-out has been checked in (or for none).
    bool submit(const protocol::OutputReport &report, protocol::WriteClass kind) const;
    void dropPending(protocol::WriteClass kind) const;
    // The Linux thread id of the writer thread, 0 before it runs or for none: a program may
    // raise the priority of the thread that carries its time-critical reports.
    int writerThreadId() const;
    bool empty() const { return target_.expired(); }

private:
    std::weak_ptr<Target> target_;
};

} // namespace dds::device
