/*
 * Checks how the controller turns the store's state and a profile into the configuration the core
 * reads, and what follows from the core's answer. The fixture's core keeps the text of each
 * configuration it was given and the names of its calls, so a test can look at what arrived after
 * the file itself is gone. Outcomes are preset before the task is driven: an answer, an exception,
 * or a hold that keeps a setup open while a second caller arrives. Starting, stopping and the
 * runners' handling of failures are covered too.
 */
#include <gtest/gtest.h>

#include <regex>

#include <QDir>

#include "controller/external_controller_secret.h"
#include "support/temp_app_path.h"

#include "controller_fixture.h"

namespace {

// Gives the store a current profile and the core the parsed content for it. The names have to
// agree: the selection Proxy -> hk points at the one group and its one proxy, and tests look for
// the rule MATCH,Proxy in the written file. Call it before driving a setup.
void withProfile(ControllerFixture &f)
{
    Profile profile = Profile::normal("main");
    profile.selectedMap = {{"Proxy", "hk"}};
    f.store->profile = profile;
    f.core->profileConfig = Json::parse(R"({"proxies":[{"name":"hk","type":"socks5","server":"127.0.0.1","port":1}],
        "proxy-groups":[{"name":"Proxy","type":"select","proxies":["hk"]}],"rules":["MATCH,Proxy"]})");
}

// Turns a failed task into its message, so that a table of cases can compare it with the expected
// text instead of the exception ending the test. Only std::exception types are caught; others pass
// through.
std::string failureOf(ControllerFixture &f, QCoro::Task<void> &&task)
{
    try {
        f.drive(std::move(task));
    } catch (const std::exception &error) {
        return error.what();
    }
    return "";
}

} // namespace

TEST(AppControllerSetup, ConfigFileLivesOnlyWhileTheCoreReadsIt)
{
    struct Case
    {
        const char *name;
        // No value means the core gave no answer at all, while a text is its refusal and has to
        // come out unchanged as the failure message.
        std::optional<std::string> answer;
        bool throws;
        std::string failure;
    };
    const std::vector<Case> cases{
        {"accepted", std::string(), false, ""},
        {"refused", std::string("yaml: line 3: bad indentation"), false, "yaml: line 3: bad indentation"},
        {"unanswered", std::nullopt, false, "The core did not answer the configuration setup"},
        {"channel failed", std::string(), true, "socket gone"},
    };
    for (const auto &c : cases) {
        ControllerFixture f;
        withProfile(f);
        // A recognisable port, so the check on the seen text proves that the store's settings
        // reached the file.
        f.store->patch.mixedPort = 7999;
        f.core->setupAnswer = c.answer;
        f.core->setupThrows = c.throws;
        EXPECT_EQ(failureOf(f, f.controller->profileSetup().setupConfig()), c.failure) << c.name;
        // Also holds when the channel fails: the core has read the file by the time the exception
        // is raised, so the removal below is tested on that path too.
        ASSERT_EQ(f.core->seenConfigs.size(), 1u) << c.name;
        const auto &seen = f.core->seenConfigs[0];
        EXPECT_NE(seen.find("mixed-port: 7999"), std::string::npos) << c.name << seen;
        EXPECT_NE(seen.find("MATCH,Proxy"), std::string::npos) << c.name;
        EXPECT_FALSE(QFile::exists(f.core->configPath)) << c.name;
        EXPECT_EQ(f.core->lastParams.selectedMap, (std::map<std::string, std::string>{{"Proxy", "hk"}})) << c.name;
        // Only an accepted setup asks for a new IP check; the three failing cases leave the
        // counter at 0.
        EXPECT_EQ(f.store->checkIpNum, c.failure.empty() ? 1 : 0) << c.name;
        // The state that reached the core is remembered even when the core refused it.
        ASSERT_TRUE(f.global->last.has_value()) << c.name;
        EXPECT_EQ(f.global->last->profileId, f.store->profile->id) << c.name;
        // Nothing else was left in the home directory.
        EXPECT_EQ(QDir(f.paths.home()).entryList({"*.yaml"}, QDir::Files), QStringList()) << c.name;
    }
}

// The external controller is written with the secret from the secure store (made once, the same
// for every setup), also while it is closed, as opening it later keeps the file's secret; a store
// that cannot be used still gives a random secret, never none.
TEST(AppControllerSetup, TheExternalControllerAlwaysCarriesASecret)
{
    for (const bool storeBroken : {false, true}) {
        ControllerFixture f;
        ScopedSecureStore secure;
        secure.store.setBroken(storeBroken);
        withProfile(f);
        for (const auto status : {ExternalControllerStatus::open, ExternalControllerStatus::open, ExternalControllerStatus::close}) {
            f.store->patch.externalController = status;
            f.drive(f.controller->profileSetup().setupConfig());
        }
        ASSERT_EQ(f.core->seenConfigs.size(), 3u);
        // The newlines on both sides make this match a complete line, and the quotes and {64}
        // reject a shorter, longer or unquoted secret.
        const std::regex secretLine(R"re(\nsecret: "([0-9a-f]{64})"\n)re");
        // The matches hold iterators into the strings in seenConfigs, so no further setup may run
        // until they have been read.
        std::smatch first, second, closed;
        ASSERT_TRUE(std::regex_search(f.core->seenConfigs[0], first, secretLine)) << f.core->seenConfigs[0];
        ASSERT_TRUE(std::regex_search(f.core->seenConfigs[1], second, secretLine));
        // This is also required with the broken store, so the random secret has to be kept between
        // setups without the store's help.
        EXPECT_EQ(first[1].str(), second[1].str()) << "one secret, not one per setup";
        ASSERT_TRUE(std::regex_search(f.core->seenConfigs[2], closed, secretLine)) << f.core->seenConfigs[2];
        EXPECT_EQ(first[1].str(), closed[1].str());
        // Repaired before reading, so that a missing item shows that nothing was stored during the
        // setups and not that the read itself failed.
        secure.store.setBroken(false);
        const auto stored = secure.store.read(ExternalControllerSecret::kItem);
        EXPECT_EQ(stored.has_value(), !storeBroken);
        if (stored) {
            EXPECT_EQ(*stored, first[1].str());
        }
    }
}

TEST(AppControllerSetup, NoProfileStillSetsTheCoreUpWithAnEmptyMap)
{
    ControllerFixture f;
    f.drive(f.controller->profileSetup().setupConfig());
    ASSERT_EQ(f.core->seenConfigs.size(), 1u);
    // Without a profile the store's port settings are not merged in either; the core gets a file
    // without them.
    EXPECT_EQ(f.core->seenConfigs[0].find("mixed-port"), std::string::npos);
    EXPECT_EQ(f.core->calls, (std::vector<std::string>{"setupConfig"})); // the profile is not read
}

TEST(AppControllerSetup, JoinersShareTheOutcomeAndChangedInputsRunOnceMore)
{
    // A refused setup: the caller that joined sees the refusal too.
    {
        ControllerFixture f;
        withProfile(f);
        f.core->setupHold = std::make_shared<Completer<void>>();
        auto hold = f.core->setupHold;
        f.core->setupAnswer = std::string("refused");
        std::string firstError, joinedError;
        // The tasks use this lambda's captures after their first suspension, so the lambda and
        // both error strings must outlive them. Catching inside keeps each caller's outcome apart;
        // otherwise the first refusal would end the drive below before the second was awaited.
        auto caller = [&](std::string &error) -> QCoro::Task<void> {
            try {
                co_await f.controller->profileSetup().setupConfig();
            } catch (const std::exception &e) {
                error = e.what();
            }
        };
        auto first = caller(firstError);
        // A QCoro task starts as soon as it is called. This wait lets the first setup get under
        // way and stop at the hold, so the next caller finds it unfinished.
        f.drive(sleepFor(Millis(100)));
        auto joined = caller(joinedError);
        // Released only after both callers are in; completing it earlier could let the first setup
        // end, and the second call would then start its own instead of joining.
        hold->complete();
        f.drive([&]() -> QCoro::Task<void> {
            co_await std::move(first);
            co_await std::move(joined);
        }());
        EXPECT_EQ(firstError, "refused");
        EXPECT_EQ(joinedError, "refused");
        EXPECT_EQ(f.core->count("setupConfig"), 1);
    }
    // The kernel settings changed while the core read the file: one more setup with the new ones.
    {
        ControllerFixture f;
        withProfile(f);
        f.core->setupHold = std::make_shared<Completer<void>>();
        auto hold = f.core->setupHold;
        auto first = f.controller->profileSetup().setupConfig();
        f.drive(sleepFor(Millis(100)));
        // Must change after the first setup has begun and before the second call. The first file
        // then has the old port, so sharing its outcome would leave 7111 unapplied; hence two core
        // calls, the second with the new port.
        f.store->patch.mixedPort = 7111;
        auto joined = f.controller->profileSetup().setupConfig();
        hold->complete();
        f.drive([&]() -> QCoro::Task<void> {
            co_await std::move(first);
            co_await std::move(joined);
        }());
        ASSERT_EQ(f.core->count("setupConfig"), 2);
        EXPECT_NE(f.core->seenConfigs[1].find("mixed-port: 7111"), std::string::npos);
        EXPECT_FALSE(QFile::exists(f.core->configPath));
    }
}

TEST(AppControllerSetup, ApplyShowsTheCoreRefusalAndSkipsAnUnchangedSetup)
{
    ControllerFixture f;
    withProfile(f);
    f.core->setupAnswer = std::string("proxy group Proxy: missing proxy");
    f.drive(f.controller->applyProfile(true)); // completes although the setup failed
    EXPECT_EQ(f.global->notices, std::vector<std::string>{"proxy group Proxy: missing proxy"});
    EXPECT_TRUE(f.global->messages.empty());
    // The stop event has to follow a failed setup as well, or the loading state would stay on.
    EXPECT_EQ(f.store->loadingEvents, (std::vector<std::string>{"start", "stop"}));

    f.core->setupAnswer = std::string();
    // The refused setup is still in the list; without clearing it, the emptiness check would fail
    // and the later count would be 2.
    f.core->calls.clear();
    f.drive(f.controller->applyProfile()); // same setup state as the last one: nothing to do
    EXPECT_TRUE(f.core->calls.empty());
    // An added rule is part of the compared setup state, so the same unforced call that was just
    // skipped now reaches the core.
    f.store->addedRules = {Rule{1, "DOMAIN,example.com,DIRECT"}};
    f.drive(f.controller->applyProfile());
    EXPECT_EQ(f.core->count("setupConfig"), 1);
    EXPECT_NE(f.core->seenConfigs.back().find("DOMAIN,example.com,DIRECT"), std::string::npos);
}

TEST(AppControllerSetup, StopClearsRunTimeAndTraffic)
{
    ControllerFixture f;
    // Run time and traffic are filled first, so that the checks show them being cleared and not
    // merely never set.
    f.store->runTime = 4000;
    f.store->traffics = {Traffic{1, 1}};
    f.drive(f.controller->updateStatus(false));
    EXPECT_EQ(f.global->calls, std::vector<std::string>{"handleStop"});
    EXPECT_FALSE(f.store->runTime.has_value());
    EXPECT_TRUE(f.store->traffics.empty());
    EXPECT_EQ(f.store->total, Traffic{});
    EXPECT_EQ(f.store->checkIpNum, 1);
    EXPECT_EQ(f.core->count("resetTraffic"), 1);
}

TEST(AppControllerSetup, StartWithAnAttachedCoreRunsTheUpdateTasks)
{
    ControllerFixture f;
    f.core->attached = true;
    f.store->init = true;
    f.drive(f.controller->updateStatus(true));
    EXPECT_EQ(f.global->calls, std::vector<std::string>{"handleStart"});
    // Zero, not unset: a started run has a time from its first moment, while stopping removes the
    // value.
    EXPECT_EQ(f.store->runTime, 0);
    EXPECT_EQ(f.store->traffics, (std::vector<Traffic>{Traffic{1, 2}}));
    EXPECT_EQ(f.store->total, (Traffic{10, 20}));
    // The forced apply follows after the debounce.
    f.drive(sleepFor(Millis(599)), Millis(599));
    EXPECT_EQ(f.core->count("setupConfig"), 0);
    f.drive(sleepFor(Millis(1)), Millis(1));
    // The encoding runs on a worker: wait for it in real time.
    EXPECT_TRUE(waitUntil([&] { return f.core->count("setupConfig") == 1; }));
}

TEST(AppControllerRunners, FailuresBecomeNoticesOrDialogs)
{
    ControllerFixture f;
    std::function<QCoro::Task<int>()> failing = []() -> QCoro::Task<int> {
        throw AppError("disk full");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself, before there was a task to await.
        co_return 1;
    };
    EXPECT_EQ(f.drive(f.controller->safeRun<int>(failing)), std::nullopt);
    EXPECT_EQ(f.global->notices, std::vector<std::string>{"disk full"});
    // With false as the second argument the failure goes to a dialog message instead of a notice.
    // The title is "tip" unless the third argument gives one, so the two calls yield "tip: disk
    // full" and "Import: disk full".
    EXPECT_EQ(f.drive(f.controller->safeRun<int>(failing, false)), std::nullopt);
    EXPECT_EQ(f.drive(f.controller->safeRun<int>(failing, false, std::string("Import"))), std::nullopt);
    EXPECT_EQ(f.global->messages, (std::vector<std::string>{"tip: disk full", "Import: disk full"}));
    std::function<QCoro::Task<int>()> working = []() -> QCoro::Task<int> { co_return 7; };
    EXPECT_EQ(f.drive(f.controller->safeRun<int>(working)), 7);
}

TEST(AppControllerSetup, PreviewShowsTheTunSettingAndNeverFails)
{
    ControllerFixture f;
    withProfile(f);
    f.store->patch.tun.enable = true; // wanted, but not really usable
    f.store->realTun = false;
    const auto preview = f.drive(f.controller->profileSetup().getProfileWithId(f.store->profile->id));
    // The preview shows what the user asked for, while the setup below writes what can really be
    // used: the same store gives true here and false in the core's file.
    EXPECT_EQ(preview["tun"]["enable"], true);
    f.drive(f.controller->profileSetup().setupConfig());
    EXPECT_NE(f.core->seenConfigs.back().find("enable: false"), std::string::npos);

    // A script profile without a script file is used as it is; an unreadable profile gives a
    // notice and an empty map.
    SetupState scripted;
    scripted.profileId = 1;
    scripted.overwriteType = OverwriteType::script;
    f.core->profileConfig = Json::parse(R"({"proxies":[]})");
    EXPECT_EQ(f.drive(f.controller->profileSetup().getProfile(f.store->patch, scripted))["proxies"], Json::array());
    f.core->getConfigThrows = true;
    // The failed read is reported and swallowed, so a preview caller gets an empty object and
    // needs no handler of its own.
    EXPECT_EQ(f.drive(f.controller->profileSetup().getProfileWithId(1)), Json::object());
    EXPECT_EQ(f.global->notices, std::vector<std::string>{"profile file missing"});
}
