#include <QCoreApplication>

#include <gtest/gtest.h>

// The bus raises its plug events through the Qt event loop, so the tests need an
// application object; they deliver the queued events themselves.
int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
