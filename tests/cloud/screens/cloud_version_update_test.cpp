// The update offers: the offer rule, the version comparison, the addresses for this computer,
// and the prompt at start-up and from the tools page on a recording presenter.
#include <gtest/gtest.h>

#include "cloud/cloud_version_update.h"
#include "cloud_screens_support.h"
#include "controller/global_state.h"

namespace {

// Fills just the two fields the offer rule looks at; nullopt stands for a key the configuration
// does not have.
CloudVersionData record(std::optional<Json> flag, std::optional<std::string> version)
{
    CloudVersionData data;
    data.forcedFlag = std::move(flag);
    data.version = std::move(version);
    return data;
}

TEST(CloudVersionUpdateRules, OfferAndVersionComparison)
{
    struct Case
    {
        std::optional<Json> flag;
        std::optional<std::string> version;
        std::optional<bool> forced; // none: no offer
    };
    const Case cases[] = {
        {Json(1), "v6.6.2", false},      {Json(2), "6.7", true},          {Json(1.9), "6.6.2", false},
        {Json(0), "7.0", std::nullopt},  {Json(3), "7.0", std::nullopt},  {std::nullopt, "7.0", std::nullopt},
        {Json(1), "6.6.1", std::nullopt}, {Json(1), "6.6.1.0", std::nullopt}, {Json(1), "V7.0", std::nullopt},
        {Json(1), "6.6.2-beta", false},  {Json(1), "", std::nullopt},      {Json(1), std::nullopt, std::nullopt},
        {Json("1"), "7.0", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto data = record(c.flag, c.version);
        const auto offer = CloudVersionUpdate::evaluateOffer(&data, "6.6.1");
        // The assertion ends the test on a mismatch, so c.forced surely holds a value where it is
        // dereferenced below.
        ASSERT_EQ(offer.has_value(), c.forced.has_value()) << c.version.value_or("none");
        if (offer) {
            EXPECT_EQ(offer->forced, *c.forced) << c.version.value_or("none");
        }
    }
    EXPECT_FALSE(CloudVersionUpdate::evaluateOffer(nullptr, "6.6.1"));

    using V = std::vector<long long>;
    // Whatever follows a plus or a hyphen is cut off before the split at the dots.
    EXPECT_EQ(CloudVersionUpdate::_versionParts("6.6.1+2026080201"), (V{6, 6, 1}));
    EXPECT_EQ(CloudVersionUpdate::_versionParts("2.0-beta"), (V{2, 0}));
    EXPECT_EQ(CloudVersionUpdate::_versionParts(""), (V{0}));
    // A part too large for a 64-bit integer counts as 0 instead of failing the whole version.
    EXPECT_EQ(CloudVersionUpdate::_versionParts("1.99999999999999999999999"), (V{1, 0}));
    // The shorter list is filled up with zeros, so 1.2 equals 1.2.0. Parts compare as numbers: as
    // text, 1.10 would come before 1.9.
    EXPECT_EQ(CloudVersionUpdate::_compareParts({1, 2}, {1, 2, 0}), 0);
    EXPECT_LT(CloudVersionUpdate::_compareParts({1, 9}, {1, 10}), 0);
    EXPECT_TRUE(CloudVersionUpdate::isRemoteNewer(" v1.9 ", "1.10"));
    EXPECT_FALSE(CloudVersionUpdate::isRemoteNewer("1.10", "1.9"));
}

TEST(CloudVersionUpdateRules, AddressesForThisComputer)
{
    CloudVersionData data;
    // The blanks around this address are trimmed by the time it is returned further down.
    data.updateAddress_windows = " https://dl.example/win.exe ";
    data.updateAddress_windows_x64 = "https://dl.example/x64.exe";
    data.updateAddress_windows_arm64 = "https://dl.example/arm64.exe";
    data.updateAddress_android = "https://dl.example/a.apk";
    // One field holds both addresses, each behind a label, and the full-width semicolon and the
    // closing bracket after them must not end up in the result.
    data.updateAddress_mac = "苹果 M 芯片: https://dl.example/mac-arm.dmg；\nIntel 芯片: https://dl.example/mac-x64.dmg)";

    CloudVersionUpdate::setArm64HostForTests(false);
    // On an x64 computer its own address goes before the general Windows one.
    EXPECT_EQ(CloudVersionUpdate::platformDownloadUrl(&data), "https://dl.example/x64.exe");
    EXPECT_EQ(CloudVersionUpdate::_pickMacDownloadUrl(data), "https://dl.example/mac-x64.dmg");
    const auto others = CloudVersionUpdate::platformDownloadUrls(&data);
    // The other platforms are listed even without an address: iOS has none here and keeps its
    // entry with an empty string.
    ASSERT_EQ(others.size(), 3u);
    EXPECT_EQ(others[0], (std::pair<std::string, std::string>{"Android", "https://dl.example/a.apk"}));
    EXPECT_EQ(others[1], (std::pair<std::string, std::string>{"iOS", ""}));
    EXPECT_EQ(others[2].first, "macOS");

    CloudVersionUpdate::setArm64HostForTests(true);
    EXPECT_EQ(CloudVersionUpdate::platformDownloadUrl(&data), "https://dl.example/arm64.exe");
    EXPECT_EQ(CloudVersionUpdate::_pickMacDownloadUrl(data), "https://dl.example/mac-arm.dmg");
    // Taking addresses away one by one shows the order on an ARM computer: the arm64 address, then
    // the general one, then x64.
    data.updateAddress_windows_arm64.reset();
    EXPECT_EQ(CloudVersionUpdate::platformDownloadUrl(&data), "https://dl.example/win.exe");
    data.updateAddress_windows.reset();
    EXPECT_EQ(CloudVersionUpdate::platformDownloadUrl(&data), "https://dl.example/x64.exe");

    // One general macOS address and nothing else: used on every computer.
    CloudVersionData single;
    single.updateAddress_mac = "https://dl.example/mac.dmg";
    for (const bool arm : {false, true}) {
        CloudVersionUpdate::setArm64HostForTests(arm);
        EXPECT_EQ(CloudVersionUpdate::_pickMacDownloadUrl(single), "https://dl.example/mac.dmg");
    }
    // The override is shared by the whole process, so it is removed here for the tests that run
    // afterwards.
    CloudVersionUpdate::setArm64HostForTests(std::nullopt);
    EXPECT_EQ(CloudVersionUpdate::platformDownloadUrl(nullptr), "");
    EXPECT_TRUE(CloudVersionUpdate::platformDownloadUrls(nullptr).empty());

    // Two addresses whose own text names the architecture, on lines that say nothing else.
    const auto parsed = CloudVersionUpdate::_parseMacCombinedUrls("a https://x/app-x64.dmg,\nb https://x/app-arm64.dmg");
    // The architecture is read from the address, not from the position: the ARM one is on the
    // second line. With both recognised, nothing is left for the fallback.
    EXPECT_EQ(parsed.at("arm"), "https://x/app-arm64.dmg");
    EXPECT_EQ(parsed.at("x64"), "https://x/app-x64.dmg");
    EXPECT_EQ(parsed.at("fallback"), "");
    EXPECT_EQ(CloudVersionUpdate::_sanitizeUrlToken(" https://x/a.dmg)];，； "), "https://x/a.dmg");
}

// Records what the prompt shows; the dialog answers as told.
class RecordingPresenter final : public CloudVersionUpdatePresenter
{
public:
    bool hasContext() override { return context; }
    QCoro::Task<bool> showDialog(UpdateDialogArgs args) override
    {
        // Recorded before any waiting, so a test can count the dialog while it is still open.
        dialogs.push_back(args);
        // Sampled inside the dialog, because the flag is down again once the prompt has returned.
        showingDuring = CloudVersionUpdate::dialogShowing();
        // A held dialog stays open until the test completes dialogClosed.
        if (holdDialog) {
            const Future<void> closed = dialogClosed.future();
            co_await closed;
        }
        // Read after the wait, so a test may still choose the button while the dialog is held.
        co_return pressUpdate;
    }
    QCoro::Task<void> openDownloadPage(UpdateDownloadPageArgs args) override
    {
        pages.push_back(args);
        co_return;
    }

    bool context = true;
    bool pressUpdate = false;
    bool holdDialog = false;
    bool showingDuring = false;
    Completer<void> dialogClosed;
    std::vector<UpdateDialogArgs> dialogs;
    std::vector<UpdateDownloadPageArgs> pages;
};

class CloudVersionUpdatePrompt : public CloudScreensFixture
{
protected:
    CloudVersionUpdatePrompt()
    {
        // The presenter is handed over as a plain pointer to a member, which is why the destructor
        // takes it back before the member is gone.
        CloudVersionUpdate::setPresenter(&presenter);
        CloudVersionUpdate::setArm64HostForTests(false);
        // The installed version that the offers in these tests are compared with.
        global.state.packageInfo.version = "6.6.1";
    }
    ~CloudVersionUpdatePrompt() override
    {
        CloudVersionUpdate::setPresenter(nullptr);
        CloudVersionUpdate::setArm64HostForTests(std::nullopt);
    }
    // Places a configuration straight into the storage, as if it had been fetched earlier. Inside
    // this fixture the name hides the store() without arguments that other tests on the same base
    // use.
    void store(CloudVersionData data)
    {
        CloudVersionModel model;
        model.data = std::move(data);
        versionStorage.model = model;
    }
    RecordingPresenter presenter;
};

TEST_F(CloudVersionUpdatePrompt, StartUpShowsTheOptionalOrForcedDialogAndItsPage)
{
    auto data = record(Json(1), "v6.6.2");
    data.versionIntroduction = "Faster start\n\nFixes";
    data.updateAddress_windows = "https://dl.example/ov.exe";
    store(data);
    runTask(CloudVersionUpdate::checkAndPrompt(&versionStorage));
    ASSERT_EQ(presenter.dialogs.size(), 1u);
    // A reference into a vector that grows with the next dialog, so it must not be used after the
    // second prompt.
    const auto &optional = presenter.dialogs[0];
    EXPECT_EQ(optional.title, "有新版本啦");
    EXPECT_FALSE(optional.forced);
    EXPECT_EQ(optional.versionLine, "最新版本：6.6.2  当前版本：6.6.1");
    // The empty line between the notes is kept as an entry of its own.
    EXPECT_EQ(optional.releaseNotes, (QStringList{"Faster start", "", "Fixes"}));
    EXPECT_TRUE(presenter.showingDuring);
    EXPECT_FALSE(CloudVersionUpdate::dialogShowing());
    EXPECT_TRUE(presenter.pages.empty()) << "closed with later: no page";

    data.forcedFlag = Json(2);
    store(data);
    presenter.pressUpdate = true;
    runTask(CloudVersionUpdate::checkAndPrompt(&versionStorage));
    ASSERT_EQ(presenter.dialogs.size(), 2u);
    EXPECT_EQ(presenter.dialogs[1].title, "版本更新");
    EXPECT_TRUE(presenter.dialogs[1].forced);
    ASSERT_EQ(presenter.pages.size(), 1u);
    const auto &page = presenter.pages[0];
    EXPECT_TRUE(page.forced);
    EXPECT_FALSE(page.alreadyLatest);
    EXPECT_EQ(page.latestVersion, "6.6.2");
    // No x64 address is set, so the general Windows one is used.
    EXPECT_EQ(page.downloadUrl, "https://dl.example/ov.exe");
    EXPECT_EQ(page.toProperties().value("otherPlatformUrls").toList().size(), 3);

    // No offer: nothing at start.
    store(record(Json(0), "7.0"));
    runTask(CloudVersionUpdate::checkAndPrompt(&versionStorage));
    EXPECT_EQ(presenter.dialogs.size(), 2u);
    // No navigator yet: nothing, and nothing later.
    store(data);
    // The stored data is a forced offer that showed a dialog above, so only the missing context
    // can hold it back now.
    presenter.context = false;
    runTask(CloudVersionUpdate::checkAndPrompt(&versionStorage));
    EXPECT_EQ(presenter.dialogs.size(), 2u);
}

TEST_F(CloudVersionUpdatePrompt, ASecondStartUpPromptWhileTheDialogIsOpenIsIgnored)
{
    store(record(Json(1), "6.7.0"));
    presenter.holdDialog = true;
    // The prompt gets as far as the held dialog within this call, so the flag can be checked
    // without waiting.
    auto first = CloudVersionUpdate::checkAndPrompt(&versionStorage);
    ASSERT_TRUE(CloudVersionUpdate::dialogShowing());
    runTask(CloudVersionUpdate::checkAndPrompt(&versionStorage));
    EXPECT_EQ(presenter.dialogs.size(), 1u);
    // The dialog has to be closed before the first prompt is awaited, or runTask would not come
    // back.
    presenter.dialogClosed.complete();
    runTask(std::move(first));
    EXPECT_FALSE(CloudVersionUpdate::dialogShowing());
}

TEST_F(CloudVersionUpdatePrompt, TheToolsPageFetchesAgainAndAlwaysOpensThePage)
{
    // The stand-in's mirrors publish the configuration; nothing is stored yet.
    auto published = record(Json(0), "v7.1.0");
    published.updateAddress_windows_x64 = "https://dl.example/x64.exe";
    cloud.publishVersionData(toJson(published));
    runTask(CloudVersionUpdate::checkFromUser(client.get(), &versionStorage));
    ASSERT_EQ(presenter.pages.size(), 1u);
    EXPECT_TRUE(presenter.dialogs.empty());
    EXPECT_EQ(presenter.pages[0].latestVersion, "7.1.0");
    // Flag 0 would show nothing at start-up, but the page compares versions regardless of it:
    // 7.1.0 is newer than 6.6.1, so this is not the latest.
    EXPECT_FALSE(presenter.pages[0].alreadyLatest);
    EXPECT_FALSE(presenter.pages[0].forced);
    EXPECT_EQ(presenter.pages[0].downloadUrl, "https://dl.example/x64.exe");
    ASSERT_TRUE(versionStorage.data());
    // The fetched configuration is stored as published, with its v; only the page shows the
    // version without it.
    EXPECT_EQ(versionStorage.data()->version, "v7.1.0");

    // The fetch fails: the stored configuration is used silently.
    for (int i = 0; i < 4; ++i)
        cloud.setMirrorBody(i, "", 500);
    // Replaces the 7.1.0 fetched above, so 6.6.1 on the page shows that the failed fetch fell back
    // to the storage.
    store(record(Json(1), "6.6.1"));
    runTask(CloudVersionUpdate::checkFromUser(client.get(), &versionStorage));
    ASSERT_EQ(presenter.pages.size(), 2u);
    EXPECT_TRUE(presenter.pages[1].alreadyLatest);
    EXPECT_EQ(presenter.pages[1].latestVersion, "6.6.1");

    // Nothing stored and nothing fetched: the current version shows as the latest.
    versionStorage.clear();
    runTask(CloudVersionUpdate::checkFromUser(client.get(), &versionStorage));
    ASSERT_EQ(presenter.pages.size(), 3u);
    EXPECT_TRUE(presenter.pages[2].alreadyLatest);
    EXPECT_EQ(presenter.pages[2].latestVersion, "6.6.1");
    // Without a configuration there is no address either; the page opens all the same.
    EXPECT_EQ(presenter.pages[2].downloadUrl, "");
}

} // namespace
