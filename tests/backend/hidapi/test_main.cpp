#include <QCoreApplication>

#include <gtest/gtest.h>

// The controller, its inbox and the hot-plug watchers need a Qt event dispatcher.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
