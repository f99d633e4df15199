#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "common/scheduler.h"
#include "controller/controller_global.h"
#include "controller/view_store.h"
#include "core/core_gateway.h"
#include "enum/enums.h"
#include "models/profile.h"
#include "providers/profile_store.h"
#include "providers/proxy_store.h"

class AppPath;
class ProxyGroups;

// The user's profile list and its updates: adding a subscription from an address, a file or a QR
// code, storing, reordering and deleting profiles with their files, downloading a subscription
// again (one, all in order, or all whatever failed at start-up), pruning the stored files no
// profile or script refers to, and the apply after an edit. One per controller; the runner, the
// apply and the stop of proxying stay the controller's and come in as hooks.
class ProfileList
{
public:
    // The address path pauses the DDNS replacement for this long and re-arms it after a failure.
    static constexpr Millis kManualSubscriptionDdnsRetry{20000};
    static constexpr Millis kFailedAddDdnsReplace{60000};
    // After refreshing the current profile the groups are given this long to settle.
    static constexpr Millis kUpdateProfilesSettle{1500};

    struct UpdateOptions
    {
        // Re-apply when the profile is the current one.
        bool applyNow = true;
        // Rewrite the servers from the DDNS map (only while the operator enables DDNS).
        bool applyServerReplacement = true;
        // Show the profile's updating flag while it runs.
        bool showLoading = false;
    };

    struct Dependencies
    {
        // Downloads, stores and deletes the profiles' documents and files.
        std::shared_ptr<CoreGateway> core;
        // The run's file locations; the owner outlives this part.
        AppPath *paths = nullptr;
        // The profiles, the current one and the updating flags.
        std::shared_ptr<ProfileStore> profiles;
        // The delays of the proxies a profile change removes.
        std::shared_ptr<ProxyStore> proxies;
        // The page shown.
        std::shared_ptr<ViewStore> view;
        // Closing the pages above the root, whether the screen is still there, the notices.
        std::shared_ptr<ControllerGlobal> global;
        // The controller's groups (they outlive the list): the delays of changed proxies and the
        // refresh after an update.
        ProxyGroups *groups = nullptr;
        // The controller's runner: the busy indicator of the tag (none: no indicator), errors as a
        // notice when silent and as a dialog otherwise; false when the job failed.
        std::function<QCoro::Task<bool>(std::function<QCoro::Task<void>()> job, std::optional<LoadingTag> tag,
                                        bool silence, std::optional<std::string> title)>
            loadingRun;
        // The controller's apply of the current profile, now and debounced (silent, not forced).
        std::function<QCoro::Task<void>(bool force, bool silence)> applyProfile;
        std::function<void()> applyProfileDebounce;
        // Proxying ends with the last profile.
        std::function<QCoro::Task<void>()> stopProxying;
        // Whether the operator enables DDNS.
        std::function<bool()> ddnsEnabled;
        // The DDNS pause of a subscription the user adds or refreshes by hand, with a replacement
        // run after retryAfter (the DDNS part's default when none); re-arming the replacement run.
        std::function<void(std::optional<Millis> retryAfter)> scheduleManualSubscriptionLikeDdnsPauseWindow;
        std::function<void(Millis delay)> scheduleManualSubscriptionLikeDdnsReplace;
    };

    explicit ProfileList(Dependencies dependencies);
    ProfileList(const ProfileList &) = delete;
    ProfileList &operator=(const ProfileList &) = delete;

    std::vector<Profile> profiles() const;

    // Adding replaces the single profile and makes the new one current; a failure shows the
    // "Add Profile" dialog and leaves the list as it was.
    QCoro::Task<void> addProfileFormURL(std::string url);
    QCoro::Task<void> addProfileFormFile();
    QCoro::Task<void> addProfileFormQrCode();
    // Stores the profile and makes it current.
    void putProfile(Profile profile);
    void reorder(std::vector<Profile> profiles);
    // Deleting the current and last profile stops proxying.
    QCoro::Task<void> deleteProfile(std::int64_t id);
    // Removes the profile's stored document and has the core remove its providers folder.
    QCoro::Task<void> clearEffect(std::int64_t id);

    // Fails with the download's or the validation's error; the updating flag ends false in every case.
    QCoro::Task<void> updateProfile(Profile profile, UpdateOptions options);
    QCoro::Task<void> updateProfile(Profile profile);
    // Every profile with an address, in order; the first failure ends the run.
    QCoro::Task<void> updateProfiles();
    // Every profile with an address, whatever failed; one notice at the end when DDNS is off.
    QCoro::Task<void> updateSubscriptionsOnStartup();

    // Has the core delete every stored file no profile or script refers to; fails with the first
    // refusal once all deletions ended.
    QCoro::Task<void> shakingStore();
    // After an edit: applies the profile once the screen has settled (not forced, not silent).
    void autoApplyProfile();

private:
    QCoro::Task<std::optional<Profile>> loadProfileForAdd(std::function<QCoro::Task<Profile>()> load);
    // The stored document of a profile; nothing when it cannot be read.
    QCoro::Task<std::optional<std::string>> readStoredDocument(Profile profile);
    // Drops the measured delays of proxies whose server changed between the two documents.
    QCoro::Task<void> clearChangedDelays(std::string before, std::string after);

    Dependencies m_deps;
};
