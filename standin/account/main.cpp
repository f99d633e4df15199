// Signs the demo account in against the operator's cloud (the stand-in in the demo run) and keeps
// the sign-in in the preference store of the home in force, as the sign-in page does, so the
// next start of the application opens on the home page.
//   orvane-demo-sign-in EMAIL PASSWORD
// The environment (HOME, XDG folders, ORVANE_OPERATOR_SETTINGS) decides which home and which
// cloud. Exit code 0 when the sign-in was stored.
#include <cstdio>
#include <string>

#include <QCoreApplication>

#include "cloud/cloud_request.h"
#include "common/app_error.h"
#include "common/app_path.h"
#include "common/preference_file_store.h"
#include "common/preferences.h"
#include "common/secure_store.h"
#include "support/async_test.h"

int main(int argc, char **argv)
{
    // The home in force, as the application's own start makes it; the store on it is written
    // before the flush below ends.
    AppPath paths;
    setAppPath(&paths);
    Preferences prefs(paths);
    setPreferences(&prefs);
    PreferenceFileStore::FlushOnExit flushPreferences;
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvane-demo-sign-in EMAIL PASSWORD\n");
        return 2;
    }
    const std::string email = argv[1];
    const std::string password = argv[2];
    // The client's network access and its thread must end before the application object and
    // before the network library's own statics are destroyed at exit: a client left in static
    // storage was torn down after them and now and then corrupted the heap on the way out.
    CloudRequest cloud;
    // The sign-in's secrets go where the application reads them: this machine's store of the home
    // in force.
    FileSecureStore secrets(FileSecureStore::defaultFolder());
    setSecureStore(&secrets);
    try {
        runTask(preferences().ensureReady());
        runTask(cloud.primeBaseUrlFromCache());
        const CloudLoginModel answer = runTask(cloud.login(email, password));
        const std::string token = answer.data ? answer.data->token.value_or("") : "";
        const std::string authData = answer.data ? answer.data->auth_data.value_or("") : "";
        if (token.empty() || authData.empty()) {
            std::fprintf(stderr, "sign-in refused: %s\n", answer.message.value_or("").c_str());
            return 1;
        }
        auto store = runTask(preferences().getInstance());
        if (!store)
            throw AppError("the preference store cannot be opened");
        const bool stored = store->setString("token", token) && store->setString("authData", authData)
                            && store->setString("accountEmail", email);
        if (!stored)
            throw AppError("the sign-in could not be stored");
        std::printf("signed in: %s\n", email.c_str());
        return 0;
    } catch (...) {
        std::fprintf(stderr, "sign-in failed: %s\n", describeException(std::current_exception()).c_str());
        return 1;
    }
}
