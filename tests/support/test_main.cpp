// Every test executable runs inside a Qt application object so sockets, timers and QCoro work.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "common/preference_file_store.h"
#include "l10n/app_localizations.h"
#include "run_environment.h"

int main(int argc, char **argv)
{
    // Before the flush below: the preference writes still pending at the end land in its folder.
    ScopedRunEnvironment run;
    PreferenceFileStore::FlushOnExit flushPreferences;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // What the application's start-up does before anything reads a text.
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
