// Main of screen tests: the display xvfb-run provides when there is one, offscreen otherwise.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "screen_platform.h"
#include "support/run_environment.h"

int main(int argc, char **argv)
{
    ScopedRunEnvironment run;
    ScreenKit::choosePlatform();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
