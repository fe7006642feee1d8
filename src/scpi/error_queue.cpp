// SPDX-License-Identifier: MIT
#include "scpi/error_queue.h"

#include <utility>

namespace dds::scpi {

// Keeps errors in order up to a fixed capacity.
void ErrorQueue::push(Error error) {
    if (errors_.size() < Capacity) {
        errors_.push_back(std::move(error));
        return;
    }
    // Capacity is above zero, so a full queue has a back entry. Further errors leave that one
    // overflow mark in place.
    if (errors_.back().code != error::QueueOverflow)
        errors_.back() = Error{error::QueueOverflow, {}};
}

Error ErrorQueue::pop() {
    if (errors_.empty())
        return Error{};
    Error oldest = std::move(errors_.front());
    errors_.pop_front();
    return oldest;
}

} // namespace dds::scpi
