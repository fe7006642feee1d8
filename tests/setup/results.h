// SPDX-License-Identifier: MIT
#pragma once

#include "entry/result.h"

#include <optional>
#include <string>

namespace dds::setup::test {

// A result's refusal, "" when it holds a value: messages compare as texts, and a test
// fails rather than stops on a result it did not expect.
template <class T> std::string refusalOf(const dds::Result<T> &result) {
    return result ? std::string() : result.error();
}

template <class T> std::optional<T> valueOf(const dds::Result<T> &result) {
    return result ? std::optional<T>(*result) : std::nullopt;
}

} // namespace dds::setup::test
