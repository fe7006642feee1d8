// SPDX-License-Identifier: MIT
#include "generator/write_tally.h"

#include <algorithm>

namespace dds::generator {

// Keeps submitted reports in a map under rising numbers, so walking it gives the order sent; add()
// hands out the number under which settle() later records how the write ended.
std::size_t WriteTally::add(const protocol::OutputReport &report) {
    if (reports_.size() >= Kept) {
        const auto oldest = std::find_if(reports_.begin(), reports_.end(), [](const auto &entry) {
            return entry.second.second == State::Written;
        });
        // With no written entry nothing is erased, and the map grows past Kept.
        if (oldest != reports_.end())
            reports_.erase(oldest);
    }
    reports_.emplace(next_, std::pair{report, State::Waiting});
    return next_++;
}

void WriteTally::settle(std::size_t number, bool written) {
    // A number not in the map is ignored.
    if (const auto found = reports_.find(number); found != reports_.end())
        found->second.second = written ? State::Written : State::NotWritten;
}

std::vector<protocol::OutputReport> WriteTally::reports(State state) const {
    std::vector<protocol::OutputReport> in;
    for (const auto &[number, entry] : reports_) {
        if (entry.second == state)
            in.push_back(entry.first);
    }
    return in;
}

bool WriteTally::allWritten() const {
    // Also true when nothing was added.
    return std::all_of(reports_.begin(), reports_.end(),
                       [](const auto &entry) { return entry.second.second == State::Written; });
}

} // namespace dds::generator
