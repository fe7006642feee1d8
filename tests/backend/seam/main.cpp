#include <QCoreApplication>

#include <gtest/gtest.h>

// The controller's inbox and the bus's plug events need a Qt event dispatcher.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
