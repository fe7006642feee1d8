// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>

namespace dds::test {

// Runs the Qt event loop until done() holds or the time is up; returns done().
bool pumpUntil(const std::function<bool()> &done,
               std::chrono::milliseconds limit = std::chrono::seconds(5));

// Runs the Qt event loop for a while, for checks that something does not happen.
void pumpFor(std::chrono::milliseconds span);

} // namespace dds::test
