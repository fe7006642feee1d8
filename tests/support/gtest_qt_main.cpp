// SPDX-License-Identifier: MIT
#include <QCoreApplication>

#include <gtest/gtest.h>

// GoogleTest with a Qt event dispatcher: the controller's inbox, the hot-plug watchers and
// the simulated bus's plug events run through the Qt event loop, which the tests pump.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
