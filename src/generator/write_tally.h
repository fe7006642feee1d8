// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/report.h"

#include <algorithm>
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
    std::size_t add(const protocol::OutputReport &report) {
        if (reports_.size() >= Kept) {
            const auto oldest =
                std::find_if(reports_.begin(), reports_.end(), [](const auto &entry) {
                    return entry.second.second == State::Written;
                });
            if (oldest != reports_.end())
                reports_.erase(oldest);
        }
        reports_.emplace(next_, std::pair{report, State::Waiting});
        return next_++;
    }

    void settle(std::size_t number, bool written) {
        if (const auto found = reports_.find(number); found != reports_.end())
            found->second.second = written ? State::Written : State::NotWritten;
    }

    std::size_t size() const { return reports_.size(); }

    // The reports in that state, in the order sent.
    std::vector<protocol::OutputReport> reports(State state) const {
        std::vector<protocol::OutputReport> in;
        for (const auto &[number, entry] : reports_) {
            if (entry.second == state)
                in.push_back(entry.first);
        }
        return in;
    }

    bool allWritten() const {
        return std::all_of(reports_.begin(), reports_.end(),
                           [](const auto &entry) { return entry.second.second == State::Written; });
    }

private:
    // By number, in the order sent.
    std::map<std::size_t, std::pair<protocol::OutputReport, State>> reports_;
    std::size_t next_ = 0;
};

} // namespace dds::generator
