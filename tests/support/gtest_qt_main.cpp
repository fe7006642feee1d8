// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// GoogleTest with a Qt event dispatcher: the controller's inbox, the hot-plug watchers and
// the simulated bus's plug events run through the Qt event loop, which the tests pump.
// Generator locks go to a runtime directory of the tests' own, so they meet no other
// program's.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir runtime;
    if (!runtime.isValid())
        return 1;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    return RUN_ALL_TESTS();
}
