// Every test executable runs inside a Qt application object so sockets, timers and QCoro work.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "common/debouncer.h"
#include "common/preference_file_store.h"
#include "l10n/app_localizations.h"
#include "temp_app_path.h"

int main(int argc, char **argv)
{
    // What the application services install for a run; tests of the parts below them run on
    // these (the services put them back when they go), never on the user's own folders. The
    // folder goes last: the preference writes still pending at the end land in it.
    ScopedTempAppPath paths;
    PreferenceFileStore::FlushOnExit flushPreferences;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Debouncer debounce;
    setDebouncer(&debounce);
    // What the application's start-up does before anything reads a text.
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
