// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report.h"

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace dds::generator {

// The commands submitted between two Generator::whenWritten calls, in the order sent, and
// what became of each: written, not written (its write failed, or it was dropped unsent as
// the generator went away), or still waiting for the writer.
class WriteTally {
public:
    enum class State { Waiting, Written, NotWritten };
    // A front end that never asks (the window) must not make it grow without bound: beyond
    // this many, the oldest written reports are forgotten (never one that was not written).
    static constexpr std::size_t Kept = 1024;

    // Its number, for settle().
    std::size_t add(const protocol::OutputReport &report);
    void settle(std::size_t number, bool written);

    std::size_t size() const { return reports_.size(); }
    // The reports in that state, in the order sent.
    std::vector<protocol::OutputReport> reports(State state) const;
    bool allWritten() const;

private:
    // By number, in the order sent.
    std::map<std::size_t, std::pair<protocol::OutputReport, State>> reports_;
    std::size_t next_ = 0;
};

} // namespace dds::generator
