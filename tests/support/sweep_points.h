// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <iterator>

namespace dds::test {

// Whether the points a sweep got to the generator (`part`) are the points it sent (`whole`)
// with some left out, in their order, ending with the last: a point still waiting when the
// next comes is replaced by it, the first too when the writer is that late, but the last
// always arrives. For Reports and for their hex lines alike.
template <class List> bool keepsOrderAndEnds(const List &part, const List &whole) {
    if (std::empty(part) || std::empty(whole) || part.back() != whole.back())
        return false;
    auto next = std::begin(whole);
    for (const auto &item : part) {
        next = std::find(next, std::end(whole), item);
        if (next == std::end(whole))
            return false;
        ++next;
    }
    return true;
}

} // namespace dds::test
