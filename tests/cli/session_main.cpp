// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The sessions raise their events through the Qt event loop, and take generator locks: in
// a runtime directory of the tests' own, so they meet no other program's.
int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir runtime;
    if (!runtime.isValid())
        return 1;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    return RUN_ALL_TESTS();
}
