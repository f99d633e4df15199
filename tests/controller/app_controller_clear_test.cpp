/*
 * Runs AppController::handleClear over real files and checks what is left and in which order
 * things happened. The callbacks and the exit hook append to one shared list of steps, which is
 * compared as a whole. The proxy platform and the secure store are set through global pointers to
 * local objects, so they are put back at the end.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "common/file_ext.h"
#include "common/secure_store.h"
#include "plugins/recording_proxy_platform.h"
#include "common/profile_cipher.h"

#include "controller_fixture.h"
#include "support/controller_wiring.h"

TEST(AppControllerClear, NothingTheUserAskedToClearStaysBehind)
{
    ControllerFixture f;
    RecordingProxyPlatform platform;
    setProxyPlatform(&platform);
    InMemorySecureStore secrets;
    setSecureStore(&secrets);
    secrets.write(ProfileCipher::kSecretItem, "device secret");
    // An unrelated item shows that the clear removes its own secret and does not empty the store.
    secrets.write("other.item", "kept");

    AppPath &paths = appPath();
    const QString database = runTask(paths.databasePath());
    const QString legacy = runTask(paths.profilesPath()) + "/1.yaml";
    const QString providers = runTask(paths.getProvidersDirPath("1")) + "/proxies/abc";
    const QString stored = runTask(paths.getProfilePath("1"));
    const QString script = runTask(paths.getScriptPath("7"));
    for (const auto &file : {database, legacy, providers, stored, script})
        FileExt::safeWriteAsString(file, "data");

    std::vector<std::string> steps;
    AppController::Dependencies deps;
    deps.core = f.core;
    deps.stores = f.store;
    deps.global = f.global;
    deps.defaultUA = "UA";
    deps.clearPreferences = [&]() -> QCoro::Task<void> {
        steps.push_back("clearPreferences");
        co_return;
    };
    deps.closeDatabase = [&]() -> QCoro::Task<void> {
        // The text depends on whether the database file still exists at this moment, so deleting
        // it before closing it fails the comparison of steps.
        steps.push_back(QFile::exists(database) ? "closeDatabase" : "closeDatabase after delete");
        co_return;
    };
    AppController controller(withInstalledPreferences(deps));
    f.system.onExit = [&] { steps.push_back("exit"); };
    f.drive(controller.handleClear());

    // Preferences are cleared twice, before and after the database is closed, and the exit comes
    // last.
    EXPECT_EQ(steps, (std::vector<std::string>{"clearPreferences", "closeDatabase", "clearPreferences", "exit"}));
    for (const auto &file : {database, legacy, providers, stored, script})
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    // The folders themselves must be gone, not just the files placed in them.
    EXPECT_FALSE(QDir(runTask(paths.profileStoreRootPath())).exists());
    EXPECT_FALSE(QDir(runTask(paths.scriptsDirPath())).exists());
    EXPECT_EQ(secrets.read(ProfileCipher::kSecretItem), std::nullopt);
    EXPECT_EQ(secrets.read("other.item"), "kept");
    EXPECT_EQ(f.core->calls, std::vector<std::string>{"destroy"}); // the exit shut the core down
    // The checks above do not return on failure, so these resets run before the local objects are
    // destroyed.
    setSecureStore(nullptr);
    setProxyPlatform(nullptr);
}
