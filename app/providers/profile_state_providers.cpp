/*
 * Values derived from the profile list, the current profile id and the settings are computed here,
 * each from the providers it watches. The families build on one another: setupStateProvider takes
 * the script id from profileProvider's result and awaits scriptProvider with it, and
 * currentSetupStateProvider picks the member for the current id. Selectors passed to watch narrow
 * a dependency to the part that is used.
 */
#include "providers/profile_state_providers.h"

#include "providers/database_providers.h"
#include "providers/navigation_state_providers.h"
#include "providers/settings_providers.h"

using state::Ref;

namespace {
std::optional<Profile> profileWithId(const std::vector<Profile> &profiles, std::optional<std::int64_t> id)
{
    return ProfilesExt::getProfile(profiles, id);
}
} // namespace

const state::Provider<std::optional<Profile>> currentProfileProvider("currentProfileProvider", [](Ref &ref) {
    const auto id = ref.watch(currentProfileIdProvider);
    // The selector captures the id watched above, so the result depends on the profile found and
    // not on the whole list.
    return ref.watch(profilesProvider, [id](const std::vector<Profile> &list) { return profileWithId(list, id); });
});

const state::ProviderFamily<std::optional<Profile>, std::optional<std::int64_t>> profileProvider(
    "profileProvider", [](Ref &ref, const std::optional<std::int64_t> &id) {
        return ref.watch(profilesProvider, [id](const std::vector<Profile> &list) { return profileWithId(list, id); });
    });

const state::Provider<ProfilesState> profilesStateProvider("profilesStateProvider", [](Ref &ref) {
    ProfilesState s;
    s.currentProfileId = ref.watch(currentProfileIdProvider);
    s.profiles = ref.watch(profilesProvider);
    // The width becomes a column count inside the selector, so this state depends on the count and
    // not on every change of width.
    s.columns = ref.watch(contentWidthProvider, [](const double &w) { return ProfilesState::columnsFor(w); });
    return s;
});

const state::ProviderFamily<OverwriteType, std::optional<std::int64_t>> overwriteTypeProvider(
    "overwriteTypeProvider", [](Ref &ref, const std::optional<std::int64_t> &id) {
        // When no profile is found for the id, the standard type is given.
        return ref.watch(profileProvider(id), [](const std::optional<Profile> &p) {
            return p ? p->overwriteType : OverwriteType::standard;
        });
    });

// Unlike the plain providers, this one takes its Ref and id by value: the coroutine must own them
// across the suspension.
const state::AsyncProviderFamily<std::optional<Script>, std::optional<std::int64_t>> scriptProvider(
    "scriptProvider", [](Ref ref, std::optional<std::int64_t> id) -> QCoro::Task<std::optional<Script>> {
        const auto scripts = co_await ref.future(scriptsProvider);
        co_return ScriptsExt::get(scripts, id);
    });

const state::AsyncProviderFamily<SetupState, std::optional<std::int64_t>> setupStateProvider(
    "setupStateProvider", [](Ref ref, std::optional<std::int64_t> id) -> QCoro::Task<SetupState> {
        SetupState s;
        s.profileId = id;
        const auto profile = ref.watch(profileProvider(id));
        // Stays empty when no profile is found, and scriptProvider is then asked for the member
        // without an id.
        std::optional<std::int64_t> scriptId;
        if (profile) {
            scriptId = profile->scriptId;
            // The date is stored as milliseconds since the epoch; a profile without one leaves the
            // field at its default.
            if (profile->lastUpdateDate)
                s.profileLastUpdateDate = profile->lastUpdateDate->toMSecsSinceEpoch();
            s.overwriteType = profile->overwriteType;
        }
        s.dns = ref.watch(patchClashConfigProvider, [](const ClashConfig &c) { return c.dns; });
        s.script = co_await ref.future(scriptProvider(scriptId));
        s.overrideDns = ref.watch(overrideDnsProvider);
        // The rule stream is keyed by a plain id, so without a profile id addedRules keeps its
        // default.
        if (id)
            s.addedRules = co_await ref.future(addedRuleStreamProvider(*id));
        co_return s;
    });

const state::Provider<std::optional<SetupState>> currentSetupStateProvider("currentSetupStateProvider", [](Ref &ref) {
    const auto id = ref.watch(currentProfileIdProvider);
    // While the member loads again or failed, it carries its earlier value.
    return ref.watch(setupStateProvider(id)).valueOrNone();
});

const state::Provider<UpdateParams> updateParamsProvider("updateParamsProvider", [](Ref &ref) {
    // The tun settings need two sources: the route mode is captured here and applied by getRealTun
    // below, so a change in either one gives new parameters.
    const RouteMode routeMode = ref.watch(networkSettingProvider, [](const NetworkProps &n) { return n.routeMode; });
    return ref.watch(patchClashConfigProvider, [routeMode](const ClashConfig &c) {
        UpdateParams p;
        p.tun = c.tun.getRealTun(routeMode);
        p.mixedPort = c.mixedPort;
        p.allowLan = c.allowLan;
        p.findProcessMode = c.findProcessMode;
        p.mode = c.mode;
        p.logLevel = c.logLevel;
        p.ipv6 = c.ipv6;
        p.tcpConcurrent = c.tcpConcurrent;
        p.externalController = c.externalController;
        p.unifiedDelay = c.unifiedDelay;
        return p;
    });
});
