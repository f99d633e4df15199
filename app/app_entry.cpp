// The shared library the host loads. The logic lives in the application's libraries and the QML
// modules; this file only gives the library an exported entry point so the host can hand over
// its command line.
#include "common/common_print.h"
#include "common/preference_file_store.h"

extern "C" __attribute__((visibility("default"))) int orvane_app_version()
{
    return 1;
}

#include "shell/windowed/windowed_host.h"

// Runs the application with the host's command line (the main window, or without screens with
// --headless); the process's exit code.
extern "C" __attribute__((visibility("default"))) int orvane_app_run(int argc, char **argv)
{
    // Both hosts, and every way out of them, end the preference store's pending writes here.
    PreferenceFileStore::FlushOnExit flushPreferences;
    return runHost(argc, argv);
}
