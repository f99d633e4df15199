/*
 * Covers the life of profiles in the controller: adding from an address, a file or a QR image,
 * updating one or all of them, deleting and reordering. The scripted core serves a download from
 * its documents map, and an address that is not in the map fails with "Download failed: " and the
 * address. Holding a download open lets a test act in the middle of an update, and the results are
 * read from the store, the DDNS timer log, the messages and the debouncer. Applying after an
 * update is debounced, so those tests move the virtual clock before they expect a setup.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "l10n/fixed_texts.h"
#include "remote_config/cloud_version_storage.h"
#include "common/file_ext.h"
#include "plugins/recording_picker.h"

#include "controller_fixture.h"

namespace {

// The address most tests download from; it has a document only where a test puts one into the
// core.
const std::string kUrl = "https://sub.example.com/s?token=abc";

// The starting document. The update tests compare it with the changed one below, in which only "a"
// keeps its server and port.
const std::string kTwoProxies = "proxies:\n"
                                "  - {name: a, type: ss, server: a.example.com, port: 443, cipher: aes-128-gcm, password: p}\n"
                                "  - {name: b, type: ss, server: b.example.com, port: 443, cipher: aes-128-gcm, password: p}\n";
// b moved to another port, c is new, a is as it was.
const std::string kChanged = "proxies:\n"
                             "  - {name: a, type: ss, server: a.example.com, port: 443, cipher: aes-128-gcm, password: p}\n"
                             "  - {name: b, type: ss, server: b.example.com, port: 8443, cipher: aes-128-gcm, password: p}\n"
                             "  - {name: c, type: ss, server: c.example.com, port: 443, cipher: aes-128-gcm, password: p}\n";

// Profiles are stored encrypted under a device key of an in-memory secure store.
struct ProfilesFixture : ControllerFixture
{
    ScopedSecureStore secrets;
    RecordingPicker picks;

    ProfilesFixture()
    {
        // The key is cached outside the fixture, so it is dropped at both ends: here against a key
        // left by an earlier test, and in the destructor so that this one does not leak into the
        // next.
        ProfileCipher::forgetKey();
        setPicker(&picks);
    }
    ~ProfilesFixture()
    {
        // Cleared before the members are destroyed, as the shared picker points at one of them.
        setPicker(nullptr);
        ProfileCipher::forgetKey();
    }

    // Replaces the whole cloud version model, so everything but the DDNS switch is back at its
    // default.
    void setDdns(bool enabled)
    {
        CloudVersionData data;
        data.enableDdns = enabled;
        cloudVersion.model = CloudVersionModel{data};
    }

    // Makes the profile current in the store and returns a copy, which tests use later to tell
    // whether the stored one changed.
    Profile subscription(const std::string &url = kUrl)
    {
        Profile profile = Profile::normal("mine", url);
        store->profile = profile;
        return profile;
    }
    QString storedPath(std::int64_t id) { return runTask(appPath().getProfilePath(QString::number(id))); }
    void storeDocument(const Profile &profile, const std::string &text) { drive(core->storeDocument(profile, text)); }
    // Runs the task on virtual time until it ends (it must not wait for timers).
    template<typename T>
    T settle(QCoro::Task<T> &&task)
    {
        // With a step of zero the clock stands still, so debounce and retry timers stay pending
        // and a test can check them afterwards.
        return drive(std::move(task), Millis(0));
    }
};

} // namespace

TEST(AppControllerProfiles, AddingFromAnAddressReplacesTheProfileAndMakesItCurrent)
{
    ProfilesFixture f;
    const Profile old = f.subscription("https://old.example.com/s");
    f.core->documents[kUrl] = kTwoProxies;
    f.global->calls.clear();

    f.settle(f.controller->profileList().addProfileFormURL(kUrl));

    // Everything above the root page is closed first, then the profiles page shows the progress.
    EXPECT_EQ(f.global->calls, std::vector<std::string>{"popToRoot"});
    EXPECT_EQ(f.store->page, PageLabel::profiles);
    EXPECT_EQ(f.store->loadingEvents, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(f.ddnsTimers, std::vector<std::string>{"pause, replace after 20000 ms"});
    ASSERT_TRUE(f.store->profile.has_value());
    // The add creates a new profile and does not rewrite the address of the old one.
    EXPECT_NE(f.store->profile->id, old.id);
    EXPECT_EQ(f.store->profile->url, kUrl);
    // The add was given nothing but an address, so the label comes with the download.
    EXPECT_EQ(f.store->profile->label, "downloaded");
    // The current id is set exactly once, and to the new profile.
    EXPECT_EQ(f.store->currentIdSets, std::vector<std::optional<std::int64_t>>{f.store->profile->id});
    // The download asked for the DDNS rewrite (the update itself checks the operator's switch).
    EXPECT_EQ(f.core->profileUpdates, (std::vector<std::pair<std::string, bool>>{{kUrl, true}}));
    EXPECT_TRUE(f.global->messages.empty());
}

TEST(AppControllerProfiles, AFailedAddKeepsTheListShowsTheDialogAndReArmsTheReplacement)
{
    ProfilesFixture f;
    const Profile old = f.subscription("https://old.example.com/s");

    // The core has no document for this address, so the download fails.
    f.settle(f.controller->profileList().addProfileFormURL(kUrl));

    EXPECT_EQ(f.store->profile, old);
    EXPECT_TRUE(f.store->currentIdSets.empty());
    EXPECT_EQ(f.global->messages, std::vector<std::string>{"Add Profile: Download failed: " + kUrl});
    // The add pauses the DDNS replacement for up to 20 s; on failure a second entry arms it again
    // with 60 s.
    EXPECT_EQ(f.ddnsTimers,
              (std::vector<std::string>{"pause, replace after 20000 ms", "replace after 60000 ms"}));
    EXPECT_EQ(f.store->loadingEvents, (std::vector<std::string>{"start", "stop"}));
}

// An add from a file can end at four points: no file picked, no bytes, screen gone, or content
// refused by the core. Only the last one is worth a message to the user.
TEST(AppControllerProfiles, AddingFromAFileNeedsPickedBytesAndAMountedScreen)
{
    struct Case
    {
        const char *name;
        std::optional<PickedFile> pick;
        bool mounted;
        bool added;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases{
        {"cancelled", std::nullopt, true, false, {}},
        {"empty file", PickedFile{"empty.yaml", {}}, true, false, {}},
        {"screen gone", PickedFile{"mine.yaml", "proxies: []\n"}, false, false, {}},
        {"refused by the core", PickedFile{"bad.yaml", "invalid: yes\n"}, true, false, {"Add Profile: Invalid profile"}},
        {"stored", PickedFile{"mine.yaml", "proxies: []\n"}, true, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProfilesFixture f;
        // An empty optional is a cancelled dialog, which differs from a picked file without bytes.
        f.picks.picks.push_back(c.pick);
        f.global->mounted = c.mounted;

        f.settle(f.controller->profileList().addProfileFormFile());

        EXPECT_EQ(f.global->messages, c.messages);
        EXPECT_EQ(f.store->profile.has_value(), c.added);
        // The file path never touches the DDNS timers.
        EXPECT_TRUE(f.ddnsTimers.empty());
        // A refused document gets as far as the save, so the open pages are closed for it too; the
        // earlier exits leave the screen as it is.
        const bool reachedTheSave = c.added || !c.messages.empty();
        EXPECT_EQ(f.global->calls, reachedTheSave ? std::vector<std::string>{"popToRoot"} : std::vector<std::string>{});
        if (c.added) {
            EXPECT_EQ(f.store->profile->label, "mine.yaml");
            EXPECT_EQ(f.store->currentIdSets, std::vector<std::optional<std::int64_t>>{f.store->profile->id});
            EXPECT_EQ(f.store->page, PageLabel::profiles);
            // Reading goes through the profile storage, so this also shows that the sealed
            // document opens to the picked text.
            EXPECT_EQ(f.settle(ProfileStorage::readProfile(f.storedPath(f.store->profile->id))), "proxies: []\n");
        }
    }
}

TEST(AppControllerProfiles, AQrImageAddsItsAddressOrShowsTheNotice)
{
    {
        ProfilesFixture f;
        // The decoder returns its fixed texts whatever the image holds, so the picked bytes need
        // not be a real picture.
        f.picks.setDecoder(std::make_shared<FixedQrCodeDecoder>(std::vector<std::string>{"not an address"}));
        f.picks.picks.push_back(PickedFile{"code.png", "png"});
        f.settle(f.controller->profileList().addProfileFormQrCode());
        EXPECT_EQ(f.global->notices, std::vector<std::string>{"Please upload a valid QR code"});
        // A text that is not an address is turned away before any download is tried.
        EXPECT_TRUE(f.core->profileUpdates.empty());
    }
    {
        ProfilesFixture f;
        f.core->documents[kUrl] = kTwoProxies;
        f.picks.setDecoder(std::make_shared<FixedQrCodeDecoder>(std::vector<std::string>{kUrl}));
        f.picks.picks.push_back(PickedFile{"code.png", "png"});
        f.settle(f.controller->profileList().addProfileFormQrCode());
        // The add runs on without being awaited; its store write ends on a worker.
        ASSERT_TRUE(f.driveUntil([&] { return f.store->profile.has_value(); }));
        EXPECT_EQ(f.store->profile->url, kUrl);
        EXPECT_TRUE(f.global->notices.empty());
    }
}

TEST(AppControllerProfiles, DeletingTheCurrentAndOnlyProfileClearsItsFilesAndStopsProxying)
{
    ProfilesFixture f;
    const Profile profile = f.subscription();
    f.storeDocument(profile, kTwoProxies);
    const QString providers = f.settle(appPath().getProvidersDirPath(QString::number(profile.id)));
    // A file below the directory makes sure that deletion copes with one that is not empty.
    FileExt::safeWriteAsString(providers + "/proxies/abc", "provider");
    // Run time and start mark proxying as running, so that deleting the only profile has something
    // to stop.
    f.store->runTime = 1234;
    f.global->start = 1;

    f.settle(f.controller->profileList().deleteProfile(profile.id));
    // Gives work that the delete left running a little virtual time to end before the checks.
    f.drive(sleepFor(Millis(10)));

    EXPECT_TRUE(f.store->profiles().empty());
    // With no profile left, the current id is set once, to none.
    EXPECT_EQ(f.store->currentIdSets, std::vector<std::optional<std::int64_t>>{std::nullopt});
    EXPECT_EQ(f.global->calls, std::vector<std::string>{"handleStop"});
    EXPECT_FALSE(f.store->runTime.has_value());
    EXPECT_FALSE(QFile::exists(f.storedPath(profile.id)));
    // Removing the providers directory is asked of the core, while the document's own file is gone
    // as well.
    EXPECT_EQ(f.core->deletedFiles, std::vector<QString>{providers});
    EXPECT_FALSE(QDir(providers).exists());
}

TEST(AppControllerProfiles, UpdateAlwaysEndsWithTheUpdatingFlagOffAndAppliesOnlyTheCurrentProfile)
{
    // showLoading decides whether the flag is raised, applyNow whether an apply is wanted. One is
    // scheduled only if it is wanted, the profile is current and the download worked.
    struct Case
    {
        const char *name;
        bool showLoading;
        bool current;
        bool fails;
        bool applyNow;
        bool applies;
    };
    const std::vector<Case> cases{
        {"shown, current", true, true, false, true, true},
        {"not shown, current", false, true, false, true, true},
        {"current, no apply asked", false, true, false, false, false},
        {"not current", true, false, false, true, false},
        {"download fails", true, true, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProfilesFixture f;
        Profile profile = Profile::normal("mine", kUrl);
        const Profile other = Profile::normal("other", "https://other.example.com/s");
        f.store->profile = c.current ? profile : other;
        if (!c.fails)
            f.core->documents[kUrl] = kTwoProxies;
        // Keeps the download open so that the updating flag can be seen while the update is
        // running.
        f.core->profileUpdateHold = std::make_shared<Completer<void>>();
        auto hold = f.core->profileUpdateHold;

        ProfileList::UpdateOptions options;
        options.showLoading = c.showLoading;
        options.applyNow = c.applyNow;
        std::string error;
        // Turns a failure into text, so that failing and working cases share one path. The
        // coroutine reads its captures through the lambda object, so that object has to outlive
        // the running task.
        auto update = [&]() -> QCoro::Task<void> {
            try {
                auto task = f.controller->profileList().updateProfile(profile, options);
                co_await std::move(task);
            } catch (const std::exception &e) {
                error = e.what();
            }
        };
        // Runs up to the held download before returning, so the flag is already set in the cases
        // that show it.
        auto running = update();
        if (c.showLoading)
            EXPECT_TRUE(f.store->isUpdating.at(profile.updatingKey()));
        else
            EXPECT_FALSE(f.store->isUpdating.contains(profile.updatingKey()));
        hold->complete();
        f.settle(std::move(running));

        // at() needs an entry, so the end of the update writes false even in the cases that never
        // raised the flag.
        EXPECT_FALSE(f.store->isUpdating.at(profile.updatingKey()));
        EXPECT_EQ(error, c.fails ? "Download failed: " + kUrl : "");
        // The current profile id is never changed by an update.
        EXPECT_TRUE(f.store->currentIdSets.empty());
        // The apply is only scheduled at this point; the clock has not moved, so it is still
        // pending.
        EXPECT_EQ(debouncer().isPending(FunctionTag::applyProfile), c.applies);
        if (c.applies) {
            f.global->last = SetupState{}; // the core holds another setup
            // Lets the debounced apply fire; the setup itself is awaited separately, as it does
            // not end within the advance.
            f.time->advance(Millis(600));
            EXPECT_TRUE(waitUntil([&] { return f.core->count("setupConfig") == 1; }));
        }
    }
}

TEST(AppControllerProfiles, WhatTheUserDoesDuringTheDownloadIsKept)
{
    // The meanwhile action runs while the download is held open, and check looks at the profile
    // after the update has ended.
    struct Case
    {
        const char *name;
        std::function<void(ProfilesFixture &)> meanwhile;
        std::function<void(const std::optional<Profile> &)> check;
        bool storedBefore = true;
        // The address the update is asked to download from.
        std::string updateUrl = kUrl;
    };
    const std::string other = "https://other.example.com/s?token=def";
    // Two rows differ only in who changed the address. If the update itself was asked to use
    // another one, that address is stored. If the user typed it in during the download, the user's
    // address stays although the old one was downloaded.
    const std::vector<Case> cases{
        {"a proxy chosen",
         [](ProfilesFixture &f) { f.controller->proxyGroups().updateCurrentSelectedMap("Lines", "b"); },
         [](const std::optional<Profile> &stored) {
             ASSERT_TRUE(stored);
             EXPECT_EQ(stored->selectedMap, (std::map<std::string, std::string>{{"Lines", "b"}}));
             EXPECT_EQ(stored->label, "mine");
         }},
        {"renamed",
         [](ProfilesFixture &f) {
             Profile renamed = *f.store->profile;
             renamed.label = "renamed";
             f.drive(f.store->putProfile(renamed));
         },
         [](const std::optional<Profile> &stored) {
             ASSERT_TRUE(stored);
             EXPECT_EQ(stored->label, "renamed");
         }},
        {"deleted", [](ProfilesFixture &f) { f.settle(f.controller->profileList().deleteProfile(f.store->profile->id)); },
         [](const std::optional<Profile> &stored) { EXPECT_FALSE(stored); }},
        // A new subscription is downloaded before it is stored: nothing was deleted.
        {"nothing, and the profile is new", [](ProfilesFixture &) {},
         [](const std::optional<Profile> &stored) {
             ASSERT_TRUE(stored);
             EXPECT_EQ(stored->url, kUrl);
             EXPECT_EQ(stored->label, "mine");
         },
         false},
        {"nothing; the update points the profile at another address", [](ProfilesFixture &) {},
         [&](const std::optional<Profile> &stored) {
             ASSERT_TRUE(stored);
             EXPECT_EQ(stored->url, other);
         },
         true, other},
        {"another address typed in",
         [&](ProfilesFixture &f) {
             Profile edited = *f.store->profile;
             edited.url = other;
             f.drive(f.store->putProfile(edited));
         },
         [&](const std::optional<Profile> &stored) {
             ASSERT_TRUE(stored);
             EXPECT_EQ(stored->url, other);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProfilesFixture f;
        const Profile profile = f.subscription();
        if (!c.storedBefore)
            f.store->profile.reset();
        // Both addresses have a document, so no row can fail because of its download.
        f.core->documents[kUrl] = kTwoProxies;
        f.core->documents[other] = kTwoProxies;
        f.core->profileUpdateHold = std::make_shared<Completer<void>>();
        auto hold = f.core->profileUpdateHold;
        Profile asked = profile;
        asked.url = c.updateUrl;
        auto running = f.controller->profileList().updateProfile(asked);
        c.meanwhile(f);
        // Taken after the user's action and before the clock moves on, so an update date later
        // than this can only come from the end of the download.
        const auto beforeEnd = f.time->now();
        f.time->advance(Millis(1000));
        hold->complete();
        f.settle(std::move(running));

        c.check(f.store->profile);
        // The download's own results are stored with the user's changes.
        if (f.store->profile) {
            ASSERT_TRUE(f.store->profile->lastUpdateDate);
            EXPECT_GT(*f.store->profile->lastUpdateDate, beforeEnd);
        }
    }
}

// Delays measured against an old server say nothing about the new one. Going from the first
// document to the second, "a" keeps its 10, "b" loses its 20 because its port went from 443 to
// 8443, and "c" loses its 30 because it is new.
TEST(AppControllerProfiles, UpdateDropsTheDelaysOfProxiesWhoseServerChanged)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> stored;
        std::map<std::string, std::optional<std::int64_t>> kept;
    };
    const std::vector<Case> cases{
        {"changed and added proxies", kTwoProxies, {{"a", 10}}},
        // Without a stored document every proxy of the new one counts as added.
        {"nothing stored before", std::nullopt, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProfilesFixture f;
        const Profile profile = f.subscription();
        if (c.stored)
            f.storeDocument(profile, *c.stored);
        f.core->documents[kUrl] = kChanged;
        // "c" has a delay although the first document does not know it, so the test can tell a
        // dropped entry from one that never existed.
        f.store->delays = {{"https://test.example.com", {{"a", 10}, {"b", 20}, {"c", 30}}}};

        f.settle(f.controller->profileList().updateProfile(profile));

        EXPECT_EQ(f.store->delays.at("https://test.example.com"), c.kept);
    }
}

TEST(AppControllerProfiles, UpdatingAllSkipsFileProfilesAndRefreshesTheGroupsAtOnce)
{
    ProfilesFixture f;
    // Made without an address, so there is nothing to download and the update passes over it.
    f.store->profile = Profile::normal("local file");

    f.settle(f.controller->profileList().updateProfiles());

    EXPECT_TRUE(f.core->profileUpdates.empty());
    EXPECT_TRUE(f.ddnsTimers.empty());
    // The refresh has been scheduled but not run; it needs the timers to be turned once, even with
    // no time passing.
    EXPECT_EQ(f.groupRefreshes(), 0);
    f.time->advance(Millis(0));
    EXPECT_EQ(f.groupRefreshes(), 1);
    EXPECT_EQ(f.core->count("setupConfig"), 0);
}

TEST(AppControllerProfiles, UpdatingAllReappliesTheCurrentProfileAndWaitsBeforeCompleting)
{
    for (bool ddns : {false, true}) {
        SCOPED_TRACE(ddns ? "DDNS on" : "DDNS off");
        ProfilesFixture f;
        f.setDdns(ddns);
        f.subscription();
        f.core->documents[kUrl] = kTwoProxies;
        // No downloaded document contains "x", so this entry can only vanish because the delays
        // are cleared as a whole.
        f.store->delays = {{"https://test.example.com", {{"x", 1}}}};

        bool done = false;
        // The run is not awaited yet: it ends with a wait on the virtual clock, and the flag shows
        // when that wait is over.
        auto run = markDone(f.controller->profileList().updateProfiles(), done);
        // The forced apply refreshed the groups, then the run refreshed them once more.
        ASSERT_TRUE(waitUntil([&] { return f.groupRefreshes() == 2; }));

        // No DDNS rewrite on this path; the pause only while the operator enables DDNS.
        EXPECT_EQ(f.core->profileUpdates, (std::vector<std::pair<std::string, bool>>{{kUrl, false}}));
        EXPECT_EQ(f.ddnsTimers, ddns ? std::vector<std::string>{"pause"} : std::vector<std::string>{});
        EXPECT_TRUE(f.store->delays.empty());
        EXPECT_EQ(f.core->count("setupConfig"), 1);
        EXPECT_TRUE(f.store->loadingEvents.empty()); // silent apply
        // The closing wait is 1500 ms: one millisecond before that the run is still open, and the
        // next one ends it.
        f.time->advance(Millis(1499));
        EXPECT_FALSE(done);
        f.time->advance(Millis(1));
        EXPECT_TRUE(done);
        f.settle(std::move(run));
        // The update itself did not schedule another apply.
        EXPECT_FALSE(debouncer().isPending(FunctionTag::applyProfile));
    }
}

TEST(AppControllerProfiles, UpdatingAllStopsAtTheFirstFailure)
{
    ProfilesFixture f;
    f.subscription("https://failing.example.com/s");
    // This one would download without trouble, so a second entry in the log would show that the
    // run went on after the failure.
    f.store->extraProfiles = {Profile::normal("second", kUrl)};
    f.core->documents[kUrl] = kTwoProxies;

    EXPECT_THROW(f.settle(f.controller->profileList().updateProfiles()), AppError);
    // The failure of the first profile is passed to the caller and the second is never asked for,
    // unlike the start-up run, which carries on.
    EXPECT_EQ(f.core->profileUpdates.size(), 1u);
}

TEST(AppControllerProfiles, StartUpUpdatesShowOneNoticeOnlyWithDdnsOff)
{
    struct Case
    {
        const char *name;
        bool ddns;
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases{
        {"DDNS off", false, {FixedText::startupProfileUpdateFailed}},
        {"DDNS on", true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProfilesFixture f;
        f.setDdns(c.ddns);
        // Two failing subscriptions around one that works, and a file profile that is skipped.
        f.subscription("https://failing-1.example.com/s");
        // The order matters: the working profile follows a failing one and another failing one
        // comes last, so the run has to continue past the first failure.
        f.store->extraProfiles = {Profile::normal("works", kUrl), Profile::normal("file"),
                                  Profile::normal("also failing", "https://failing-2.example.com/s")};
        f.core->documents[kUrl] = kTwoProxies;
        std::vector<std::string> lines;
        // setSink returns the sink it replaces. It has to be put back before the captured list
        // goes out of scope.
        auto previous = commonPrint().setSink([&](const std::string &line) { lines.push_back(line); });

        f.settle(f.controller->profileList().updateSubscriptionsOnStartup());
        commonPrint().setSink(previous);

        // Four profiles minus the one from a file, so all three subscriptions were tried.
        EXPECT_EQ(f.core->profileUpdates.size(), 3u);
        // The flag goes up once and down once around the whole run, not around each profile.
        EXPECT_EQ(f.store->startupUpdatingEvents, (std::vector<bool>{true, false}));
        EXPECT_EQ(f.global->notices, c.notices);
        // Both failures are logged in either case; only the notice depends on DDNS, and the two
        // failures share one.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string &l) { return l.starts_with("startup subscription update failed: "); }),
                  2);
    }
}

TEST(AppControllerProfiles, StartUpUpdatesWithoutSubscriptionsTouchNothing)
{
    ProfilesFixture f;
    f.store->profile = Profile::normal("file only");
    f.settle(f.controller->profileList().updateSubscriptionsOnStartup());
    // The busy flag is not even raised for a moment when there is nothing to update.
    EXPECT_TRUE(f.store->startupUpdatingEvents.empty());
    EXPECT_TRUE(f.core->profileUpdates.empty());
}

TEST(AppControllerProfiles, StartUpUpdateOfTheCurrentProfileAppliesIt)
{
    ProfilesFixture f;
    f.setDdns(true);
    f.subscription();
    f.core->documents[kUrl] = kTwoProxies;
    f.settle(f.controller->profileList().updateSubscriptionsOnStartup());
    // Defaults: the DDNS rewrite while enabled, and a debounced apply of the current profile.
    EXPECT_EQ(f.core->profileUpdates, (std::vector<std::pair<std::string, bool>>{{kUrl, true}}));
    EXPECT_TRUE(debouncer().isPending(FunctionTag::applyProfile));
    f.global->last = SetupState{}; // the core holds another setup
    // Past the debounce, so the apply that was still pending above reaches the core.
    f.time->advance(Millis(600));
    EXPECT_TRUE(waitUntil([&] { return f.core->count("setupConfig") == 1; }));
    EXPECT_TRUE(f.global->notices.empty());
}

TEST(AppControllerProfiles, ReorderKeepsTheFirstProfile)
{
    ProfilesFixture f;
    f.subscription();
    const Profile first = Profile::normal("first", "https://first.example.com/s");
    // Two profiles are handed over with the new one in front; the stored one, now in second place,
    // is dropped.
    f.controller->profileList().reorder({first, *f.store->profile});
    EXPECT_EQ(f.store->profiles(), std::vector<Profile>{first});
}
