#include "gui/Application.h"

#include <gtest/gtest.h>

// Widgets need an application object, the program's own so that its handling of errors in event
// handlers is in place; tests run with QT_QPA_PLATFORM=offscreen.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray{"offscreen"} : qgetenv("QT_QPA_PLATFORM"));
    vitrana::Application app{argc, argv};
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
