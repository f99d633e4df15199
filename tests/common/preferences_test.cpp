#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/preferences.h"
#include "common/profile_cipher.h"
#include "support/async_test.h"
#include "support/test_files.h"
#include "support/temp_app_path.h"

namespace {

struct PrefPlatform : AppPathPlatform
{
    QString appData;
    QString roaming;
    std::optional<QString> environment(const char *name) const override
    {
        if (std::string(name) == "APPDATA" && !appData.isEmpty())
            return appData;
        return std::nullopt;
    }
    QString roamingAppDataDir() const override { return roaming; }
    std::optional<QString> knownDownloadsDir() const override { return roaming; }
};

class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreferenceFileStore::resetCache();
        ProfileCipher::forgetKey();
        platform = std::make_shared<PrefPlatform>();
        platform->appData = dir.filePath("AppData");
        platform->roaming = dir.filePath("AppData");
    }
    void TearDown() override
    {
        PreferenceFileStore::resetCache();
        ProfileCipher::forgetKey();
    }
    // A fresh process: new locations and facade over whatever is on disk now.
    Preferences &start()
    {
        PreferenceFileStore::resetCache();
        paths = std::make_unique<AppPath>(platform);
        prefs = std::make_unique<Preferences>(*paths);
        return *prefs;
    }
    QString primary() const { return dir.filePath("AppData/com.tamsel/Orvane/shared_preferences.json"); }
    QString candidate(int n) const
    {
        const char *folders[] = {"", "", "com.quillmark.orvane", "com.tamsel/Orvane", "Orvane"};
        return dir.filePath(QString("AppData/%1/shared_preferences.json").arg(folders[n]));
    }

    QTemporaryDir dir;
    ScopedSecureStore secrets;
    std::shared_ptr<PrefPlatform> platform;
    std::unique_ptr<AppPath> paths;
    std::unique_ptr<Preferences> prefs;
};

// A damaged primary file is left byte for byte for the start-up question: the store stays absent
// (nothing writes over it) until the forced repair empties it, keeping a copy beside it. An empty
// file holds nothing to lose and becomes an empty store unasked.
TEST_F(PreferencesTest, DamagedPrimaryFilesAreLeftForTheQuestion)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-16 byte-order mark", QByteArray("\xFF\xFE{\0}\0", 6)},
        {"one byte", "{"},
        {"truncated", "{\"orvane.config\": \"{\\\"a\\\""},
        {"invalid UTF-8", "{\"orvane.x\": \"\xC3\x28\"}"},
        {"array", "[]"},
        {"bare string", "\"text\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(primary() + ".bak");
        writeRaw(primary(), c.bytes);
        Preferences &p = start();
        runTask(p.ensureReady());
        EXPECT_TRUE(p.ready().isCompleted());
        EXPECT_TRUE(p.damageFound());
        EXPECT_FALSE(runTask(p.isInit()));
        EXPECT_FALSE(runTask(p.saveConfig(nlohmann::ordered_json{{"a", 1}})));
        EXPECT_EQ(runTask(p.getVersion()), 0);
        EXPECT_EQ(readAll(primary()), c.bytes);
        EXPECT_FALSE(QFile::exists(primary() + ".bak"));

        // The next start finds it as it was and asks again.
        Preferences &next = start();
        runTask(next.ensureReady());
        EXPECT_FALSE(runTask(next.isInit()));
        EXPECT_EQ(readAll(primary()), c.bytes);

        runTask(next.forceRecoverAll());
        EXPECT_FALSE(next.damageFound());
        EXPECT_TRUE(runTask(next.isInit()));
        EXPECT_EQ(readAll(primary()), "{}");
        EXPECT_EQ(readAll(primary() + ".bak"), c.bytes);
        EXPECT_EQ(QFile::permissions(primary() + ".bak") & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    QFile::remove(primary() + ".bak");
    writeRaw(primary(), "");
    Preferences &p = start();
    runTask(p.ensureReady());
    EXPECT_FALSE(p.damageFound());
    EXPECT_TRUE(runTask(p.isInit()));
    EXPECT_EQ(readAll(primary()), "{}");
    EXPECT_FALSE(QFile::exists(primary() + ".bak"));
}

// A file damaged by one byte still holds the sign-in and the settings: it stays as it is, while a
// damaged file of an older installation's folder is emptied (a copy kept beside it) as before.
TEST_F(PreferencesTest, AOneByteDamageLeavesTheFileAsItIs)
{
    Preferences &writer = start();
    runTask(writer.ensureReady());
    auto store = runTask(writer.getInstance());
    ASSERT_TRUE(store);
    store->setString("token", "t0ken");
    store->setString("authData", "auth");
    runTask(writer.saveConfig(nlohmann::ordered_json{{"appSettingProps", {{"locale", "ja"}}}}));
    store->waitForWrites();
    const QByteArray sound = readAll(primary());
    ASSERT_GT(sound.size(), 10);

    QByteArray badUtf8 = sound;
    badUtf8[badUtf8.indexOf("ja") + 1] = '\xC3';
    QByteArray brokenJson = sound;
    brokenJson[brokenJson.indexOf(':')] = ';';
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"truncated by one byte", sound.left(sound.size() - 1)},
        {"bad UTF-8", badUtf8},
        {"broken JSON", brokenJson},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(primary(), c.bytes);
        writeRaw(candidate(4), "damaged too");
        Preferences &p = start();
        runTask(p.ensureReady());
        EXPECT_FALSE(runTask(p.isInit()));
        EXPECT_EQ(readAll(primary()), c.bytes);
        EXPECT_FALSE(QFile::exists(primary() + ".bak"));
        EXPECT_EQ(readAll(candidate(4) + ".bak"), "damaged too");
        EXPECT_EQ(readAll(candidate(4)), "{}");
    }
    // Only another folder's file damaged: the start goes on without asking.
    writeRaw(primary(), sound);
    writeRaw(candidate(4), "damaged again");
    Preferences &p = start();
    runTask(p.ensureReady());
    EXPECT_FALSE(p.damageFound());
    EXPECT_TRUE(runTask(p.isInit()));
    EXPECT_EQ(readAll(primary()), sound);
}

TEST_F(PreferencesTest, SoundFilesStayAndOnlyDamagedCandidatesAreRewritten)
{
    const QByteArray sound = "{\"orvane.version\":1,\"orvane.lastLaunchedAppVersion\":\"1.2.3\"}";
    writeRaw(primary(), sound);
    writeRaw(candidate(2), "{\"other\": true}");
    writeRaw(candidate(4), "not json");
    Preferences &p = start();
    EXPECT_EQ(p.candidateFiles().size(), 3u); // candidate 3 is the primary file itself
    runTask(p.ensureReady());
    EXPECT_EQ(readAll(primary()), sound);
    EXPECT_EQ(readAll(candidate(2)), "{\"other\": true}");
    EXPECT_EQ(readAll(candidate(4)), "{}");
    auto store = runTask(p.getInstance());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getString("lastLaunchedAppVersion"), std::optional<std::string>("1.2.3"));
    EXPECT_EQ(runTask(p.getVersion()), 1);
}

TEST_F(PreferencesTest, CandidateList)
{
    // Paths that differ only in letter case are one candidate.
    platform->roaming = dir.filePath("APPDATA");
    EXPECT_EQ(start().candidateFiles().size(), 3u);
    platform->roaming = dir.filePath("Elsewhere");
    EXPECT_EQ(start().candidateFiles().size(), 4u);
    platform->appData.clear();
    EXPECT_EQ(start().candidateFiles(), std::vector<QString>{dir.filePath("Elsewhere/com.tamsel/Orvane/shared_preferences.json")});
}

// Sound JSON the sanitiser lets through, but with a value the library refuses: damaged as well,
// left as it is until the forced repair empties it.
TEST_F(PreferencesTest, AFormatErrorOfTheLibraryIsDamageTheForcedRepairEmpties)
{
    const QByteArray damaged = "{\"orvane.config\": {\"nested\": 1}, \"orvane.version\": 1}";
    writeRaw(primary(), damaged);
    writeRaw(candidate(4), "{\"orvane.keep\": \"yes\"}");
    Preferences &p = start();
    runTask(p.ensureReady());
    EXPECT_FALSE(runTask(p.isInit()));
    EXPECT_TRUE(p.damageFound());
    EXPECT_EQ(readAll(primary()), damaged);

    runTask(p.forceRecoverAll());
    EXPECT_TRUE(runTask(p.isInit()));
    EXPECT_EQ(readAll(primary()), "{}");
    EXPECT_EQ(readAll(primary() + ".bak"), damaged);
    EXPECT_EQ(readAll(candidate(4)), "{\"orvane.keep\": \"yes\"}");
    EXPECT_EQ(runTask(p.getVersion()), 0);
    // A forced repair of an empty store leaves the earlier copy alone.
    runTask(p.forceRecoverAll());
    EXPECT_EQ(readAll(primary() + ".bak"), damaged);
    EXPECT_TRUE(isPreferenceFormatError(std::make_exception_ptr(AppError("x Unexpected character y"))));
    EXPECT_FALSE(isPreferenceFormatError(std::make_exception_ptr(AppError("disk full"))));
}

TEST_F(PreferencesTest, OtherLoadErrorsLeaveTheStoreAbsentAndAreRetried)
{
    QDir().mkpath(primary()); // a folder where the file should be: unreadable, not a format error
    Preferences &p = start();
    runTask(p.ensureReady());
    EXPECT_TRUE(p.ready().isCompleted());
    EXPECT_FALSE(runTask(p.isInit()));
    EXPECT_FALSE(runTask(p.saveConfig({{"a", 1}})));
    EXPECT_EQ(runTask(p.getConfigMap()), std::nullopt);
    EXPECT_EQ(runTask(p.getVersion()), 0);
    runTask(p.setVersion());
    runTask(p.clearPreferences());
    EXPECT_TRUE(QFileInfo(primary()).isDir()); // nothing was "repaired"
    QDir(primary()).removeRecursively();
    EXPECT_TRUE(runTask(p.isInit()));
}

TEST_F(PreferencesTest, ForcedRepairRereadsButKeepsASoundFile)
{
    Preferences &p = start();
    runTask(p.ensureReady());
    auto before = runTask(p.getInstance());
    ASSERT_TRUE(before->setString("lastLaunchedAppVersion", "1.0.0"));
    before->waitForWrites();
    const QByteArray onDisk = readAll(primary());
    ASSERT_TRUE(onDisk.contains("lastLaunchedAppVersion"));
    writeRaw(candidate(2), "");
    runTask(p.forceRecoverAll());
    auto after = runTask(p.getInstance());
    ASSERT_TRUE(after);
    EXPECT_NE(before, after);
    EXPECT_EQ(readAll(primary()), onDisk);
    EXPECT_EQ(after->getString("lastLaunchedAppVersion"), std::optional<std::string>("1.0.0"));
    EXPECT_EQ(readAll(candidate(2)), "{}");
}

TEST_F(PreferencesTest, OwnKeys)
{
    Preferences &p = start();
    runTask(p.ensureReady());
    auto store = runTask(p.getInstance());
    EXPECT_EQ(runTask(p.getVersion()), 0);
    runTask(p.setVersion());
    EXPECT_EQ(runTask(p.getVersion()), 1);

    nlohmann::ordered_json config = {{"currentProfileId", 5}, {"overrideDns", false}};
    EXPECT_TRUE(runTask(p.saveConfig(config)));
    EXPECT_EQ(runTask(p.getConfigMap()), std::optional<nlohmann::ordered_json>(config));
    Config document;
    document.overrideDns = true;
    EXPECT_TRUE(runTask(p.saveConfig(document)));
    EXPECT_EQ(Config::realFromJson(*runTask(p.getConfigMap())), document);

    for (const char *bad : {"not json", "[1]", "\"s\""}) {
        store->setString("clash_config", bad);
        EXPECT_EQ(runTask(p.getClashConfigMap()), std::nullopt) << bad;
    }
    store->setString("clash_config", "{\"mixed-port\":7890}");
    EXPECT_EQ(runTask(p.getClashConfigMap())->at("mixed-port"), 7890);
    runTask(p.clearClashConfig());
    EXPECT_FALSE(store->contains("clash_config"));

    // A version that is not an integer is an unknown version (the migration keeps the settings),
    // not an error that locks the user out on the start-up error screen.
    store->setString("version", "one");
    EXPECT_EQ(runTask(p.getVersion()), Preferences::kUnknownVersion);

    runTask(p.clearPreferences());
    store->waitForWrites(); // the file is written behind the change
    EXPECT_EQ(readAll(primary()), "{}");
    // Every change reached the file: a new process sees the same store.
    store->setBool("dashboard_professional_ui_enabled", true);
    EXPECT_EQ(runTask(start().getInstance())->getBool("dashboard_professional_ui_enabled"), std::optional<bool>(true));
}

TEST_F(PreferencesTest, SignInSecretsAreEncryptedAtRest)
{
    Preferences &p = start();
    auto store = runTask(p.getInstance());
    ASSERT_TRUE(store->setString("token", "tok-123456"));
    ASSERT_TRUE(store->setString("accountEmail", "a@b.c"));
    store->waitForWrites();
    EXPECT_FALSE(readAll(primary()).contains("tok-123456"));
    EXPECT_TRUE(readAll(primary()).contains("a@b.c"));
    EXPECT_EQ(store->getString("token"), std::optional<std::string>("tok-123456"));
    ProfileCipher::forgetKey();
    EXPECT_EQ(runTask(start().getInstance())->getString("token"), std::optional<std::string>("tok-123456"));

    // A value an older version left in the clear is read and encrypted from then on.
    writeRaw(primary(), "{\"orvane.authData\":\"Bearer plain-secret\"}");
    auto reopened = runTask(start().getInstance());
    EXPECT_EQ(reopened->getString("authData"), std::optional<std::string>("Bearer plain-secret"));
    reopened->waitForWrites();
    EXPECT_FALSE(readAll(primary()).contains("plain-secret"));

    // Without a device key a secret is refused, never written in the clear.
    ProfileCipher::forgetKey();
    secrets.store.setBroken(true);
    EXPECT_FALSE(reopened->setString("token", "tok-999"));
    reopened->waitForWrites();
    EXPECT_FALSE(readAll(primary()).contains("tok-999"));
}

} // namespace
