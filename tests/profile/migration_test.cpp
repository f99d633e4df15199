/*
 * Checks how settings of the previous format are turned into the current one, and when a start
 * does so. The OldToNow tests pass hand-written JSON to OldToNow::convert inside a temporary home
 * folder, then compare the returned MigrationData with the script and profile files left there.
 * The Migration tests run migrationIfNeeded over a Preferences object, with a restore callback
 * that records what it is given and can be told to fail. They then read back the stored version
 * and the old kernel settings key, because those decide what the next start will do.
 */
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/common_print.h"
#include "profile/migration.h"
#include "profile/old_to_now_task.h"
#include "support/async_test.h"
#include "support/test_files.h"
#include "support/temp_app_path.h"

namespace {

// Without an overwrite value the key is left out, not written as null. The label is derived from
// the id, so a test can still recognise a profile after conversion has replaced its id: "ok" comes
// back as "Sub ok".
Json legacyProfile(const std::string &id, Json overwrite = nullptr)
{
    Json p = {{"id", id}, {"label", "Sub " + id}, {"url", "https://example.com/" + id}, {"autoUpdateDuration", 86400000000LL}};
    if (!overwrite.is_null())
        p["overwrite"] = overwrite;
    return p;
}

// A document of the previous format with every part the conversion touches.
Json legacyDocument()
{
    // There are no profiles in here although currentProfileId names p1: a test that needs that id
    // to resolve adds the profile itself. The second script has no label on purpose, so that one
    // entry is dropped.
    return Json::parse(R"({
      "isAccessControl": true,
      "accessControl": {"mode": "rejectSelected"},
      "vpnProps": {"enable": false},
      "dav": {"uri": "https://dav.example", "user": "u"},
      "appSetting": {"recoveryStrategy": "override", "autoRun": true},
      "proxiesStyle": {"type": "list"},
      "scripts": [
        {"id": "s1", "content": "function main(c){return c}", "label": "Keep"},
        {"id": "s2", "content": "x"}
      ],
      "rules": [{"id": "r1", "value": "DOMAIN,a.com,DIRECT"}],
      "currentProfileId": "p1",
      "untouched": 5
    })");
}

// Conversion gets a fixed time instead of the current one, so dates on converted entries can be
// compared exactly. The log collects a message for each skipped profile.
class OldToNowTest : public ::testing::Test
{
protected:
    QString home() { return env.home(); }
    MigrationData convert(const Json &doc)
    {
        return OldToNow::convert(doc, home(), QDateTime::fromSecsSinceEpoch(1700000000), log);
    }

    ScopedTempAppPath env;
    std::vector<std::string> log;
};

TEST_F(OldToNowTest, ConvertsTheLegacyDocument)
{
    // p1 points at script s2, which is dropped for lack of a label, and p2 at s1, which is kept.
    // Rule r1 stands in the global list and among p1's added rules, and p1 also disables it next
    // to an id that matches no rule.
    Json doc = legacyDocument();
    doc["profiles"] = Json::array({
        legacyProfile("p1", {{"type", "script"},
                             {"standardOverwrite",
                              {{"addedRules", Json::array({{{"id", "r1"}, {"value", "DOMAIN,a.com,DIRECT"}},
                                                           {{"id", "r9"}, {"value", "MATCH,REJECT"}}})},
                               {"disabledRuleIds", Json::array({"r1", "unknown"})}}},
                             {"scriptOverwrite", {{"scriptId", "s2"}}}}),
        legacyProfile("p2", {{"type", "standard"}, {"scriptOverwrite", {{"scriptId", "s1"}}}}),
    });
    // The file is named after the legacy id, where conversion looks for it. p2 deliberately gets
    // none.
    writeRaw(home() + "/profiles/p1.yaml", "proxies: []\n");

    MigrationData data = convert(doc);
    const Json &out = *data.configMap;
    // The separate isAccessControl flag ends up as "enable" inside the accessControl object, and
    // the finished object is also placed under two names in vpnProps.
    EXPECT_EQ(out["accessControl"]["enable"], true);
    EXPECT_EQ(out["vpnProps"]["accessControl"], out["accessControl"]);
    EXPECT_EQ(out["vpnProps"]["accessControlProps"], out["accessControl"]);
    EXPECT_EQ(out["davProps"], doc["dav"]);
    EXPECT_EQ(out["appSettingProps"]["restoreStrategy"], "override");
    EXPECT_EQ(out["appSettingProps"]["autoRun"], true);
    EXPECT_EQ(out["proxiesStyleProps"], doc["proxiesStyle"]);
    // Keys the conversion does not know must pass through, or a user would lose settings.
    EXPECT_EQ(out["untouched"], 5);

    // The script without a label is skipped and never gets an id.
    ASSERT_EQ(data.scripts.size(), 1u);
    const Script &script = data.scripts[0];
    EXPECT_EQ(script.label, "Keep");
    EXPECT_EQ(script.lastUpdateTime, QDateTime::fromSecsSinceEpoch(1700000000));
    // The script's content moves out of the document into a file named after the new numeric id.
    EXPECT_EQ(readAll(home() + "/scripts/" + QString::number(script.id) + ".js"), "function main(c){return c}");

    // r1 is global and added: one new id, listed twice, linked twice.
    ASSERT_EQ(data.rules.size(), 3u);
    // The global rule comes first and p1's added rules follow, so rules holds r1, r1 again and r9.
    // Both r1 entries must share an id because the links refer to rules by id.
    const std::int64_t r1 = data.rules[0].id;
    EXPECT_EQ(data.rules[1].id, r1);
    ASSERT_EQ(data.profiles.size(), 2u);
    const Profile &p1 = data.profiles[0];
    const Profile &p2 = data.profiles[1];
    // Vectors compare element by element, so the order counts: the global link, which has neither
    // profile nor scene, then p1's added rules in their own order, then the disabled one.
    std::vector<ProfileRuleLink> expectedLinks{
        {std::nullopt, r1, std::nullopt, std::nullopt},
        {p1.id, r1, RuleScene::added, std::nullopt},
        {p1.id, data.rules[2].id, RuleScene::added, std::nullopt},
        {p1.id, r1, RuleScene::disabled, std::nullopt}, // "unknown" produced no link
    };
    EXPECT_EQ(data.links, expectedLinks);
    EXPECT_EQ(p1.overwriteType, OverwriteType::script);
    EXPECT_EQ(p1.scriptId, std::nullopt); // its script had no label
    EXPECT_EQ(p2.scriptId, std::optional<std::int64_t>(script.id));
    EXPECT_EQ(out["currentProfileId"], p1.id);
    // All new ids are distinct.
    std::set<std::int64_t> all{script.id, r1, data.rules[2].id, p1.id, p2.id};
    // A set drops equal ids, so a size of five means that one script, two different rules and two
    // profiles share none.
    EXPECT_EQ(all.size(), 5u);

    // p1's document copied under its new id; p2 had none and gets no file.
    EXPECT_EQ(readAll(home() + "/profiles/" + QString::number(p1.id) + ".yaml"), "proxies: []\n");
    EXPECT_FALSE(QFileInfo::exists(home() + "/profiles/" + QString::number(p2.id) + ".yaml"));
}

TEST_F(OldToNowTest, OlderScriptListAndMissingCurrentProfile)
{
    // In this older layout the script list sits under scriptProps instead of at the top level.
    Json doc = {{"proxiesStyle", Json::object()},
                {"scriptProps", {{"scripts", Json::array({{{"id", "a"}, {"content", "1"}, {"label", "A"}}})}}},
                {"currentProfileId", "gone"}};
    MigrationData data = convert(doc);
    ASSERT_EQ(data.scripts.size(), 1u);
    EXPECT_EQ(data.scripts[0].label, "A");
    // No converted profile had the legacy id "gone", so there is no new id to point at and the
    // selection is cleared.
    EXPECT_TRUE((*data.configMap)["currentProfileId"].is_null());
    EXPECT_TRUE(data.rules.empty());
    EXPECT_TRUE(data.profiles.empty());
}

TEST_F(OldToNowTest, LegacyIdsThatAreNotPlainFileNamesAreSkipped)
{
    // Joined to the profiles folder, the id "../secret" would lead to this file. An unchecked copy
    // would bring its text into the folder.
    writeRaw(home() + "/secret.yaml", "outside");
    Json doc = {{"proxiesStyle", Json::object()},
                {"profiles", Json::array({legacyProfile("../secret"), legacyProfile("a/b"), legacyProfile("ok")})}};
    MigrationData data = convert(doc);
    ASSERT_EQ(data.profiles.size(), 1u);
    EXPECT_EQ(data.profiles[0].label, "Sub ok");
    EXPECT_EQ(log.size(), 2u);
    // "ok" was converted but had no document on disk, so the folder stays empty; a file here would
    // have come from one of the two skipped ids.
    EXPECT_EQ(QDir(home() + "/profiles").entryList(QDir::Files).size(), 0);
    // A double dot is refused even in the middle of a name, as in "a..b", and so are both kinds of
    // slash and a drive prefix.
    for (const char *bad : {"", "..", "x/y", "x\\y", "a..b", "C:x"})
        EXPECT_FALSE(OldToNow::isPlainFileId(bad)) << bad;
    EXPECT_TRUE(OldToNow::isPlainFileId("1722334455"));
}

TEST_F(OldToNowTest, AWronglyShapedRuleFailsTheWholeJob)
{
    // The id is a number where legacy ids are text. Unlike a script without a label or an unusable
    // profile id, which are skipped, this ends the whole conversion.
    Json doc = {{"proxiesStyle", Json::object()}, {"rules", Json::array({{{"id", 5}, {"value", "x"}}})}};
    EXPECT_THROW(convert(doc), AppError);
    // Through the background task the error arrives with its text.
    EXPECT_THROW(runTask(oldToNowTask(doc)), AppError);
}

class MigrationTest : public ::testing::Test
{
protected:
    // The preference store is cached outside this object. Without the reset on both sides a test
    // could see the store of an earlier temporary folder.
    void SetUp() override { PreferenceFileStore::resetCache(); }
    void TearDown() override { PreferenceFileStore::resetCache(); }

    PreferenceFileStore &store() { return *runTask(prefs.getInstance()); }
    // The restore callback of the start-up sequence, recording what it was given.
    QCoro::Task<Config> restore(MigrationData data, bool fail)
    {
        // Recorded before the failure is raised, so a failed run also leaves an entry in the list.
        restored.push_back(data);
        if (fail)
            throw AppError("disk full");
        Json document = data.configMap ? *data.configMap : toJson(Config{});
        // Saving comes after the failure check, so a refused restore leaves the stored document
        // alone. With no document given, the defaults are written.
        co_await prefs.saveConfig(document);
        // Reading the document is the start-up sequence's business; fixtures here are partial.
        try {
            co_return Config::realFromJson(data.configMap ? *data.configMap : Json(nullptr));
        } catch (const AppError &) {
            co_return Config{};
        }
    }
    Migration::Restore recorder(bool fail = false)
    {
        // restore takes the data by value, so the coroutine keeps its own copy while it waits for
        // the save. The callback refers to this fixture and must not outlive it.
        return [this, fail](MigrationData data) { return restore(std::move(data), fail); };
    }
    Config run(std::optional<Json> doc, bool fail = false)
    {
        return runTask(migration.migrationIfNeeded(std::move(doc), recorder(fail)));
    }

    ScopedTempAppPath env;
    ScopedSecureStore secrets;
    // Members are built in this order: prefs needs the paths of env, and migration needs prefs.
    Preferences prefs{env.paths()};
    Migration migration{prefs};
    std::vector<MigrationData> restored;
};

TEST_F(MigrationTest, FreshInstallationSavesDefaultsAndStampsTheVersion)
{
    EXPECT_EQ(run(std::nullopt), Config::realFromJson(nullptr));
    ASSERT_EQ(restored.size(), 1u);
    // With neither version nor document there is nothing to hand over, yet the callback still
    // runs, and that is how the defaults reach the disk.
    EXPECT_EQ(restored[0], MigrationData{});
    EXPECT_EQ(runTask(prefs.getVersion()), 1);
    EXPECT_TRUE(runTask(prefs.getConfigMap()).has_value());
}

TEST_F(MigrationTest, VersionOneIsReadAsIs)
{
    runTask(prefs.setVersion());
    Config custom;
    custom.overrideDns = true;
    EXPECT_EQ(run(toJson(custom)), custom);
    EXPECT_EQ(run(std::nullopt), Config::realFromJson(nullptr));
    EXPECT_TRUE(restored.empty());
    // The document was passed in directly and never stored, so a "config" key could only come from
    // an unwanted write.
    EXPECT_FALSE(store().contains("config"));
}

TEST_F(MigrationTest, AVersionThatIsNotAnIntegerKeepsTheSettingsAndStampsOne)
{
    store().setString("version", "one");
    Config custom;
    custom.overrideDns = true;
    EXPECT_EQ(run(toJson(custom)), custom);
    ASSERT_EQ(restored.size(), 1u);
    // The document reaches the restore step exactly as given. The version then becomes 1, so the
    // next start can read it directly.
    EXPECT_EQ(restored[0].configMap, std::optional<Json>(toJson(custom)));
    EXPECT_EQ(runTask(prefs.getVersion()), 1);
}

TEST_F(MigrationTest, DamagedVersionOneDataIsAnErrorUnlessItIsLegacy)
{
    runTask(prefs.setVersion());
    Json damaged = {{"networkProps", "not an object"}};
    try {
        run(damaged);
        FAIL() << "accepted damaged settings";
    } catch (const AppError &e) {
        EXPECT_STREQ(e.what(), Migration::kDamaged);
    }
    // The same unreadable document now carries the legacy marker, so it is converted instead of
    // refused. The recorder falls back to a default Config if the result cannot be read, which
    // lets the run be judged by what was recorded.
    damaged["proxiesStyle"] = Json::object();
    run(damaged);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_TRUE(restored[0].configMap->contains("proxiesStyleProps")); // converted
}

TEST_F(MigrationTest, LegacyKernelSettingsMoveIntoTheDocumentAndTheOldKeyGoesAfterSuccess)
{
    store().setString("clash_config", R"({"mixed-port": 7899})");
    Json doc = legacyDocument();
    // A failed restore keeps the version and the old kernel settings for the next start.
    EXPECT_THROW(run(doc, true), AppError);
    // An unset version reads as 0, which is what makes the next start try the conversion again.
    EXPECT_EQ(runTask(prefs.getVersion()), 0);
    EXPECT_TRUE(store().contains("clash_config"));

    run(doc);
    // The failed run was recorded too, so the successful one is the last entry, not the first.
    const Json &converted = *restored.back().configMap;
    EXPECT_EQ(converted["patchClashConfig"]["mixed-port"], 7899);
    EXPECT_EQ(converted["appSettingProps"]["restoreStrategy"], "override");
    EXPECT_FALSE(store().contains("clash_config"));
    EXPECT_EQ(runTask(prefs.getVersion()), 1);
}

// The marker only tells an unreadable version-1 document apart; under version 0 every stored
// document is converted, with the old kernel settings.
TEST_F(MigrationTest, AVersionZeroDocumentWithoutTheProxiesStyleIsConvertedToo)
{
    store().setString("clash_config", R"({"mixed-port": 7999})");
    Json doc = legacyDocument();
    doc.erase("proxiesStyle");
    run(doc);
    ASSERT_EQ(restored.size(), 1u);
    const Json &converted = *restored[0].configMap;
    EXPECT_EQ(converted["patchClashConfig"]["mixed-port"], 7999);
    EXPECT_EQ(converted["appSettingProps"]["restoreStrategy"], "override");
    // The one rule is r1 from the global list, which shows that the rest of the document was
    // converted as well.
    EXPECT_EQ(restored[0].rules.size(), 1u);
    EXPECT_FALSE(store().contains("clash_config"));
    EXPECT_EQ(runTask(prefs.getVersion()), 1);
}

TEST_F(MigrationTest, NothingToConvertRestoresTheDocumentUnchanged)
{
    struct Case
    {
        const char *name;
        std::optional<long long> version;
        std::optional<Json> doc;
    };
    Config current;
    current.overrideDns = true;
    // Neither case leads to a conversion: the first has no document, and the second has a version
    // above 1.
    const Case cases[] = {
        {"version 0 without a document", std::nullopt, std::nullopt},
        {"version 2", 2, toJson(current)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one fixture. Entries and keys left by the first would spoil the count
        // and the stored version seen by the second.
        restored.clear();
        store().clear();
        store().setString("clash_config", R"({"mixed-port": 1})");
        // An empty version leaves the key unset after the clear, which stands for version 0.
        if (c.version)
            store().setInt("version", *c.version);
        run(c.doc);
        ASSERT_EQ(restored.size(), 1u);
        EXPECT_EQ(restored[0].configMap, c.doc);
        EXPECT_TRUE(restored[0].profiles.empty() && restored[0].rules.empty());
        // The stamp is written in both cases, so a stored 2 goes back to 1.
        EXPECT_EQ(runTask(prefs.getVersion()), 1);
        // The old kernel settings are removed once a conversion has moved them into the document.
        // Nothing was moved here, so they must stay.
        EXPECT_TRUE(store().contains("clash_config"));
    }
}

} // namespace
