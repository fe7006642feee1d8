// SPDX-License-Identifier: MIT
#include "support/event_pump.h"

#include <QCoreApplication>

#include <thread>

namespace dds::test {

bool pumpUntil(const std::function<bool()> &done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // done() is asked before the clock, so a condition that already holds succeeds even with a
    // limit of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // processEvents returns at once when nothing is pending; the sleep keeps the loop from
        // spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void pumpFor(std::chrono::milliseconds span) {
    pumpUntil([] { return false; }, span);
}

} // namespace dds::test
