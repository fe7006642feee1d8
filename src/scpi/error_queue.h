// SPDX-License-Identifier: MIT
#pragma once

#include "scpi/scpi_error.h"

#include <cstddef>
#include <deque>

namespace dds::scpi {

// A client's error queue: first in, first out, bounded. When it is full, the newest entry
// becomes -350 "Queue overflow" and later errors are lost until it is read.
class ErrorQueue {
public:
    static constexpr std::size_t Capacity = 20;

    void push(Error error);
    // The oldest error, or 0 "No error" when there is none.
    Error pop();
    std::size_t size() const { return errors_.size(); }
    void clear() { errors_.clear(); }

private:
    std::deque<Error> errors_;
};

} // namespace dds::scpi
