// The profile operations on the application's providers, a real database file, the real stand-in
// core (validation, file deletion) and subscriptions served over HTTP on 127.0.0.1.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "cloud_standin.h"
#include "common/file_ext.h"
#include "controller/channel_core_gateway.h"
#include "controller/dav_password.h"
#include "controller/provider_stores.h"
#include "core/core_client.h"
#include "core/core_fixture.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "providers/app_container.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "providers/settings_providers.h"

#include "controller_fixture.h"
#include "support/controller_wiring.h"
#include "support/scoped_request.h"

namespace {

// Builds a small configuration in which only the port of proxy b varies. document("443") and
// document("8443") therefore differ in b alone, which lets the update test tell a changed proxy
// from an unchanged one.
std::string document(const std::string &bPort)
{
    return "proxies:\n"
           "  - {name: a, type: ss, server: a.example.com, port: 443, cipher: aes-128-gcm, password: p}\n"
           "  - {name: b, type: ss, server: b.example.com, port: "
           + bPort
           + ", cipher: aes-128-gcm, password: p}\n"
             "proxy-groups:\n"
             "  - {name: Lines, type: select, proxies: [a, b]}\n"
             "rules:\n"
             "  - MATCH,Lines\n";
}

// Wraps a body into a reply of the subscription server. An empty file name sends no
// Content-Disposition header, and the userinfo text is passed on as it is, so a test opts into a
// label or usage figures by giving them.
StandinResponse served(std::string body, std::string fileName = {}, std::string userinfo = {})
{
    StandinResponse response;
    response.body = std::move(body);
    // A kept-alive connection would hold the server's shutdown for its idle time.
    response.extraHeaders = {{"Connection", "close"}};
    response.userinfo = std::move(userinfo);
    if (!fileName.empty())
        response.contentDisposition = "attachment; filename=\"" + fileName + "\"";
    return response;
}

// Runs the controller against real parts: a core behind a channel, a database file, the provider
// container and an HTTP server. Tests act through the controller and then check the result in up
// to four places: the providers (listed), the database rows (stored), the files on disk and the
// recorded global calls.
class ProfileOperationsTest : public CoreChannelTest
{
protected:
    // The order matters. The channel needs the service that the base class sets up, the container
    // takes raw pointers to the database and the paths, and the controller takes stores built on
    // the container. Each step uses what the earlier ones made.
    void SetUp() override
    {
        CoreChannelTest::SetUp();
        ProfileCipher::forgetKey();
        startCore();
        channel = std::make_unique<CoreClient>(*service);
        subscriptions.start();
        db = std::make_unique<Database>(paths.paths());
        container = createAppContainer(
            {databaseProvider.overrideWithValue(db.get()), appPathProvider.overrideWithValue(&paths.paths())});
        // An empty listener keeps profilesProvider in use for the whole test, so reads between
        // steps see one continuing state. TearDown closes it before the container is destroyed.
        keepProfiles = container->listen(profilesProvider, [](const auto &) {});
        AppController::Dependencies deps;
        deps.core = std::make_shared<ChannelCoreGateway>(*channel, paths.paths());
        deps.stores = providerStores(*container);
        deps.global = global;
        deps.defaultUA = "UA";
        controller = std::make_unique<AppController>(withInstalledPreferences(std::move(deps)));
    }
    // Takes things down in the reverse order of SetUp: the controller goes before the container
    // its stores refer to, and the container before the database it holds by raw pointer. The
    // shared debouncer is emptied as well, since a call still waiting there would otherwise reach
    // into the next test.
    void TearDown() override
    {
        controller.reset();
        keepProfiles.close();
        container.reset();
        db.reset();
        debouncer().cancelAll();
        ProfileCipher::forgetKey();
        CoreChannelTest::TearDown();
    }

    std::string url(const std::string &path) const { return subscriptions.baseUrl() + path; }
    // Flushes the container first, so that changes still queued among the providers are part of
    // the list that is read.
    std::vector<Profile> listed()
    {
        container->flush();
        return container->read(profilesProvider);
    }
    // Reads the rows from the database itself, not through the providers. The rows can trail the
    // list, so the tests poll this with waitUntil before they rely on it.
    std::vector<Profile> stored() { return runTask(db->profilesDao().all().get()); }
    QString storedPath(std::int64_t id) { return runTask(paths.paths().getProfilePath(QString::number(id))); }
    QString providersPath(std::int64_t id) { return runTask(paths.paths().getProvidersDirPath(QString::number(id))); }
    // Adds a profile by address and returns it. It expects exactly one listed profile even on a
    // second call, because an add replaces what was there. The check is an EXPECT, as ASSERT
    // cannot be used in a function that returns a value, so the empty list needs its own branch
    // before front().
    Profile addFrom(const std::string &path)
    {
        runTask(controller->profileList().addProfileFormURL(url(path)));
        const auto list = listed();
        EXPECT_EQ(list.size(), 1u);
        return list.empty() ? Profile{} : list.front();
    }

    // Declared first and so destroyed last: the database and the container work on these paths
    // until they are gone.
    ScopedTempAppPath paths;
    ScopedSecureStore secrets;
    // The subscription downloads go through it.
    ScopedRequest http;
    std::unique_ptr<CoreClient> channel;
    CloudStandin subscriptions;
    std::unique_ptr<Database> db;
    std::unique_ptr<state::ProviderContainer> container;
    state::Subscription keepProfiles;
    // Shared with the controller, so the test can read the recorded messages and calls while the
    // controller is using the same object.
    std::shared_ptr<RecordingGlobal> global = std::make_shared<RecordingGlobal>();
    std::unique_ptr<AppController> controller;
};

} // namespace

TEST_F(ProfileOperationsTest, AddingASecondProfileReplacesTheFirstWithItsLabelAndUsage)
{
    subscriptions.setResponse("/first", served(document("443"), "First.yaml"));
    subscriptions.setResponse("/second",
                              served(document("443"), "Tokyo.yaml", "upload=1; download=2; total=3; expire=4"));
    const Profile first = addFrom("/first");
    EXPECT_EQ(first.label, "First.yaml");
    EXPECT_EQ(container->read(currentProfileIdProvider), first.id);
    // Plants a file in the first profile's providers folder. Without it the later check that the
    // folder is gone would hold even if nothing had been deleted.
    FileExt::safeWriteAsString(providersPath(first.id) + "/proxies/abc", "provider");

    const Profile second = addFrom("/second");

    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(second.url, url("/second"));
    EXPECT_EQ(second.label, "Tokyo.yaml");
    // The four figures of the userinfo text arrive in the order upload, download, total, expire.
    EXPECT_EQ(second.subscriptionInfo, (SubscriptionInfo{1, 2, 3, 4}));
    EXPECT_EQ(container->read(currentProfileIdProvider), second.id);
    EXPECT_EQ(container->read(currentPageLabelProvider), PageLabel::profiles);
    // The list changes at once but the database is written later, so the row swap is awaited. An
    // ASSERT is used because the next check calls front() on these rows.
    ASSERT_TRUE(waitUntil([&] {
        const auto rows = stored();
        return rows.size() == 1 && rows.front().id == second.id;
    }));
    EXPECT_EQ(stored().front().subscriptionInfo, (SubscriptionInfo{1, 2, 3, 4}));
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(storedPath(first.id)) && !QDir(providersPath(first.id)).exists(); }));
    EXPECT_EQ(runTask(ProfileStorage::readProfile(storedPath(second.id))), document("443"));
    EXPECT_TRUE(global->messages.empty());
}

TEST_F(ProfileOperationsTest, AFailingAddLeavesTheListAndShowsTheDialog)
{
    subscriptions.setResponse("/good", served(document("443")));
    subscriptions.setResponse("/refused", served("proxies: [unclosed\n"));
    StandinResponse missing = served("");
    missing.status = 404;
    subscriptions.setResponse("/missing", missing);
    const Profile kept = addFrom("/good");

    // Two different failures: a body that downloads well but is broken YAML (its bracket is never
    // closed), and an HTTP 404 with an empty body. Both must leave the kept profile listed and
    // current.
    for (const char *path : {"/refused", "/missing"}) {
        SCOPED_TRACE(path);
        // Cleared in each pass, so the count of one message below belongs to this address alone.
        global->messages.clear();
        runTask(controller->profileList().addProfileFormURL(url(path)));
        ASSERT_EQ(listed().size(), 1u);
        EXPECT_EQ(listed().front().id, kept.id);
        EXPECT_EQ(container->read(currentProfileIdProvider), kept.id);
        ASSERT_EQ(global->messages.size(), 1u);
        EXPECT_TRUE(global->messages[0].starts_with("Add Profile: ")) << global->messages[0];
        // The error text never carries the subscription address's query (tokens).
        EXPECT_EQ(global->messages[0].find('?'), std::string::npos);
    }
    EXPECT_TRUE(QFile::exists(storedPath(kept.id)));
}

TEST_F(ProfileOperationsTest, DeletingTheCurrentAndOnlyProfileClearsEverythingAndStopsProxying)
{
    subscriptions.setResponse("/sub", served(document("443")));
    const Profile profile = addFrom("/sub");
    FileExt::safeWriteAsString(providersPath(profile.id) + "/rules/r", "provider");
    // Waits until the row has been written. Otherwise the final check for an empty table could
    // pass simply because the insert had not happened yet.
    ASSERT_TRUE(waitUntil([&] { return stored().size() == 1; }));
    // A run time that is set stands for a running proxy, so the delete has something to stop. It
    // must be back to nullopt afterwards.
    container->notifier(runTimeProvider).setState(5000);
    // Drops what the add recorded, because the check below compares the whole list of calls with a
    // single handleStop.
    global->calls.clear();

    runTask(controller->profileList().deleteProfile(profile.id));

    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(container->read(currentProfileIdProvider), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return global->calls == std::vector<std::string>{"handleStop"}; }));
    EXPECT_EQ(container->read(runTimeProvider), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return stored().empty(); }));
    // The stored document locally, the providers folder by the core.
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(storedPath(profile.id)) && !QDir(providersPath(profile.id)).exists(); }));
}

TEST_F(ProfileOperationsTest, UpdateDropsTheDelaysOfChangedProxiesAndKeepsTheCurrentId)
{
    subscriptions.setResponse("/sub", served(document("443"), "Mine.yaml"));
    const Profile profile = addFrom("/sub");
    const std::string testUrl = "https://test.example.com";
    // Both proxies start with a delay for the same test address. The update moves b from port 443
    // to 8443 and leaves a alone, so only a's 10 may remain and b's 20 must go.
    container->notifier(delayDataSourceProvider).setState(DelayMap{{testUrl, {{"a", 10}, {"b", 20}}}});
    subscriptions.setResponse("/sub", served(document("8443"), "Mine.yaml", "upload=5; download=6; total=7; expire=8"));

    ProfileList::UpdateOptions options;
    options.showLoading = true;
    runTask(controller->profileList().updateProfile(profile, options));

    EXPECT_EQ(container->read(delayDataSourceProvider), (DelayMap{{testUrl, {{"a", 10}}}}));
    // The updating flag is kept under the profile's updatingKey. With loading shown it has to be
    // off again once the update task has ended.
    EXPECT_FALSE(container->read(isUpdatingProvider(profile.updatingKey())));
    EXPECT_EQ(container->read(currentProfileIdProvider), profile.id);
    ASSERT_EQ(listed().size(), 1u);
    EXPECT_EQ(listed().front().subscriptionInfo, (SubscriptionInfo{5, 6, 7, 8}));
    EXPECT_EQ(runTask(ProfileStorage::readProfile(storedPath(profile.id))), document("8443"));
}

// The start-up update of a profile is still downloading when the user adds another one, which
// replaces it: the document the update stores afterwards goes too (with the nodes' credentials),
// and the replaced profile never comes back.
TEST_F(ProfileOperationsTest, AProfileReplacedWhileItsUpdateDownloadsLeavesNoDocument)
{
    subscriptions.setResponse("/old", served(document("443")));
    const Profile old = addFrom("/old");
    FileExt::safeWriteAsString(providersPath(old.id) + "/proxies/p", "provider");
    StandinResponse held = served(document("8443"));
    // The server keeps this reply back until releaseHeld, which fixes the order of events:
    // download begun, profile replaced, download finished.
    held.hold = true;
    subscriptions.setResponse("/old", held);
    auto update = controller->profileList().updateProfile(old);
    // The update must have reached the server before the replacement is made, or the test would
    // cover an update that starts after it.
    ASSERT_TRUE(waitUntil([&] { return subscriptions.inFlight() == 1; }));

    const Profile replacement = Profile::normal("New", url("/new"));
    controller->profileList().putProfile(replacement);
    // The old document has to disappear once before the reply is released, so that the check at
    // the end is about what the update writes later.
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(storedPath(old.id)); }));
    subscriptions.releaseHeld();
    // Runs the update to its end, so its last write cannot come after the checks below.
    runTask(std::move(update));

    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(storedPath(old.id)) && !QDir(providersPath(old.id)).exists(); }));
    ASSERT_EQ(listed().size(), 1u);
    EXPECT_EQ(listed().front().id, replacement.id);
    EXPECT_TRUE(waitUntil([&] {
        const auto rows = stored();
        return rows.size() == 1 && rows.front().id == replacement.id;
    }));
}

// Sets files with an owner beside files without one. Scripts are matched by id through
// scriptsProvider and profiles through the list, so both must be filled before the pruning runs.
TEST_F(ProfileOperationsTest, PruningHasTheCoreDeleteFilesNoProfileOrScriptOwns)
{
    subscriptions.setResponse("/sub", served(document("443")));
    const Profile profile = addFrom("/sub");
    const Script script = Script::create("kept");
    auto keepScripts = container->listen(scriptsProvider, [](const auto &) {});
    container->notifier(scriptsProvider).put(script);
    const QString scripts = runTask(paths.paths().scriptsDirPath());
    const QString keptScript = scripts + "/" + QString::number(script.id) + ".js";
    const QString strayScript = scripts + "/999.js";
    // No profile has this id, so the file at its path has no owner.
    const QString strayProfile = storedPath(12345);
    for (const auto &file : {keptScript, strayScript, strayProfile})
        FileExt::safeWriteAsString(file, "data");

    runTask(controller->profileList().shakingStore());

    EXPECT_FALSE(QFile::exists(strayScript));
    EXPECT_FALSE(QFile::exists(strayProfile));
    EXPECT_TRUE(QFile::exists(keptScript));
    EXPECT_TRUE(QFile::exists(storedPath(profile.id)));
}

TEST(ProviderSettingsStore, SavingMovesTheWebDavPasswordToTheSecureStore)
{
    // Declared before the container, so it is destroyed after it and outlives timers the providers
    // may have started.
    ScopedVirtualScheduler time;
    ScopedSecureStore secrets;
    state::ProviderContainer c;
    std::optional<Config> written;
    AppController::Dependencies deps;
    deps.core = std::make_shared<ScriptedCore>();
    deps.stores = providerStores(c);
    deps.global = std::make_shared<RecordingGlobal>();
    // Takes the place of writing the configuration: it keeps what would be saved for the checks
    // and reports success.
    deps.saveConfig = [&](Config config) -> QCoro::Task<bool> {
        written = std::move(config);
        co_return true;
    };
    AppController controller(withInstalledPreferences(std::move(deps)));

    // Each save in turn, and what the next load finds in the secure store.
    const struct
    {
        std::optional<DAVProps> account;
        std::optional<std::string> stored;
    } steps[] = {
        {DAVProps{"https://dav.example.com", "me", "s3cret", "backup.zip"}, "s3cret"},
        {DAVProps{"https://dav.example.com", "me", "", "backup.zip"}, std::nullopt},
        {DAVProps{"https://dav.example.com", "me", "again", "backup.zip"}, "again"},
        {std::nullopt, std::nullopt},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.account ? step.account->password : std::string("no account"));
        c.notifier(davSettingProvider).setState(step.account);
        // Emptied before each save, so a save that never reaches saveConfig fails the ASSERT
        // instead of passing on the previous step's value.
        written.reset();
        runTask(controller.savePreferences());

        ASSERT_TRUE(written.has_value());
        if (step.account) {
            EXPECT_EQ(toJson(*written)["davProps"]["password"], "");
        }
        EXPECT_EQ(secrets.store.read(DAVProps::kPasswordItem), step.stored);
        // Imitates the next start: the saved configuration has an empty password and fill puts the
        // one from the secure store back. With no entry in the store the password stays empty.
        Config loaded = *written;
        DavPassword::fill(loaded);
        if (loaded.davProps) {
            EXPECT_EQ(loaded.davProps->password, step.stored.value_or(""));
        }
    }
}
