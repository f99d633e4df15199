#include <gtest/gtest.h>

#include "providers/app_container.h"
#include "providers/settings_providers.h"

using state::ProviderContainer;

namespace {

Config loadedDocument()
{
    Config config;
    config.currentProfileId = 42;
    config.overrideDns = true;
    config.appSettingProps.locale = "zh_CN";
    config.windowProps.width = 900;
    config.vpnProps.ipv6 = true;
    config.networkProps.systemProxy = false;
    config.themeProps.primaryColor = 0xFF112233;
    config.davProps = DAVProps{"https://dav", "me", "", "backup.zip"};
    config.hotKeyActions = {HotKeyAction{HotAction::tun, 30, {}}};
    config.proxiesStyleProps.layout = ProxiesLayout::tight;
    config.patchClashConfig.mixedPort = 7999;
    return config;
}

TEST(SettingsProviders, OverridesComeInTheirFixedOrderAndSeedEveryPart)
{
    const Config config = loadedDocument();
    const auto overrides = buildConfigOverrides(config);
    std::vector<std::string> names;
    for (const auto &o : overrides)
        names.push_back(o.providerName());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "appSettingProvider", "windowSettingProvider", "vpnSettingProvider", "networkSettingProvider",
                         "themeSettingProvider", "currentProfileIdProvider", "davSettingProvider", "overrideDnsProvider",
                         "hotKeyActionsProvider", "proxiesStyleSettingProvider", "patchClashConfigProvider"}));
    ProviderContainer c(overrides);
    EXPECT_EQ(c.read(configProvider), config) << "the parts put back together are the loaded document";
    ProviderContainer plain;
    EXPECT_EQ(plain.read(configProvider), Config()) << "without overrides: the records' defaults";
}

TEST(SettingsProviders, AnEqualValuePublishesNothingAndTwoChangesGiveOneDocumentEach)
{
    ProviderContainer c(buildConfigOverrides(loadedDocument()));
    std::vector<Config> documents;
    auto sub = c.listen(configProvider, [&](const Config &d) { documents.push_back(d); });
    c.notifier(overrideDnsProvider).setState(true);
    c.notifier(appSettingProvider).update([](AppSettingProps p) { return p; });
    c.flush();
    EXPECT_TRUE(documents.empty());
    c.notifier(overrideDnsProvider).setState(false);
    c.notifier(patchClashConfigProvider).update([](ClashConfig k) { k.mixedPort = 1; return k; });
    c.notifier(patchClashConfigProvider).update([](const ClashConfig &) -> std::optional<ClashConfig> { return std::nullopt; });
    c.flush();
    ASSERT_EQ(documents.size(), 1u) << "both changes reach one recomputed document";
    EXPECT_FALSE(documents[0].overrideDns);
    EXPECT_EQ(documents[0].patchClashConfig.mixedPort, 1);
    EXPECT_EQ(documents[0].davProps, loadedDocument().davProps);
}

TEST(SettingsProviders, APinnedDocumentKeepsUnsavedPartsThroughTheStartUpGap)
{
    // Nothing watches the settings yet (start-up): without the pin, the reconciled profile id would
    // be dropped at the next flush and rebuilt from the loaded document.
    for (const bool pinned : {false, true}) {
        auto c = pinned ? createAppContainer(buildConfigOverrides(loadedDocument()))
                        : std::make_unique<ProviderContainer>(buildConfigOverrides(loadedDocument()));
        c->notifier(currentProfileIdProvider).setState(7);
        c->flush();
        EXPECT_EQ(c->read(currentProfileIdProvider), pinned ? std::optional<std::int64_t>(7) : std::optional<std::int64_t>(42))
            << (pinned ? "the application's container" : "a bare container");
    }
}

} // namespace
