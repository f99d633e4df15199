// Main of the desktop tests: a widget application on the X display xvfb-run provides, offscreen
// when there is none.
#include <QApplication>

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
