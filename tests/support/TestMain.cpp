#include <QCoreApplication>

#include <gtest/gtest.h>

// Timers and other QObjects want an application object; the GUI tests bring their own main.
int main(int argc, char **argv)
{
    QCoreApplication app{argc, argv};
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
