// SPDX-License-Identifier: MIT
#pragma once

#include <QEventLoop>
#include <QTimer>

// Runs the event loop for the given time, with no sleeps of its own in between (QTest::qWait
// sleeps in steps, which would show up in the figures).
inline void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
