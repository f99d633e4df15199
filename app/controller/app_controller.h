#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "common/await_temporaries.h"
#include "common/scheduler.h"
#include "controller/controller_global.h"
#include "controller/controller_stores.h"
#include "core/core_gateway.h"
#include "controller/core_lifecycle.h"
#include "controller/profile_list.h"
#include "controller/profile_setup.h"
#include "controller/proxy_groups.h"
#include "ddns/ddns_replacer.h"
#include "models/clash_config.h"
#include "models/config.h"
#include "models/selector_states.h"

#include <QSizeF>

class AppPath;
class CloudVersionStorage;

// The single application controller: every user operation of the screens, the tray, the hot keys
// and the window ends here and changes the settings, the application state and the core together.
// Its operations are split by concern over several source files (start-up, start and apply,
// settings, exit, view, runners); the groups and proxies, the profile list, the profile setup, the
// core's lifecycle and the DDNS rewrite are classes of their own that it owns and lends out. It
// keeps no state of its own beyond the runs in flight.
class AppController
{
public:
    static constexpr Millis kExitLimit{3000};
    static constexpr std::size_t kFullSetupListBound = 500;
    // Clearing the system proxy and removing the tray may take this long, so the core is still
    // shut down before the exit timer ends the process.
    static constexpr Millis kExitCleanupLimit{2000};

    struct Dependencies
    {
        std::shared_ptr<CoreGateway> core;
        ControllerStores stores;
        std::shared_ptr<ControllerGlobal> global;
        // Downloads the subscription of a profile whose stored file is missing; the new profile,
        // or nothing when there was nothing to do.
        std::function<QCoro::Task<std::optional<Profile>>(Profile)> checkAndUpdateAndCopy;
        // Whether the preference store could be read (required).
        std::function<QCoro::Task<bool>()> preferencesReadable;
        // Empties the preference store (required).
        std::function<QCoro::Task<void>()> clearPreferences;
        // Closes the database before its file is deleted (nothing to close when not set).
        std::function<QCoro::Task<void>()> closeDatabase;
        // The default User-Agent of downloads and of the kernel's "global-ua".
        std::string defaultUA;
        // The loaded remote configuration and the DDNS map (none: DDNS is off); the owner outlives
        // the controller.
        CloudVersionStorage *cloudVersionStorage = nullptr;
        // Refreshes the DDNS map (none: it is never refreshed); the owner outlives the controller.
        DdnsMapSource *ddnsMapSource = nullptr;
        // The run's file locations (required); the owner outlives the controller.
        AppPath *paths = nullptr;

        // ----- profile list, store and view
        // Stand-ins for the controller's own DDNS timers of a subscription the user adds or
        // refreshes by hand (tests record them; unset, the controller's own run): pause the address
        // replacement, with a replacement run after retryAfter (the default when none); re-arm the
        // replacement run to start after the delay.
        std::function<void(std::optional<Millis> retryAfter)> scheduleManualSubscriptionLikeDdnsPauseWindow;
        std::function<void(Millis delay)> scheduleManualSubscriptionLikeDdnsReplace;
        // Writes the settings document to the preference store (required).
        std::function<QCoro::Task<bool>(Config)> saveConfig;
        // The platform's light or dark appearance (the application palette when not set).
        std::function<Brightness()> platformBrightness;
        // This machine's intranet address (its network interfaces when not set).
        std::function<std::string()> localIpAddress;
    };

    explicit AppController(Dependencies dependencies);
    AppController(const AppController &) = delete;
    AppController &operator=(const AppController &) = delete;

    // ----- start-up
    // Once per process: tray, launch at login, window, the preference check, TUN, then the core
    // and the first start or apply. A second call fails before doing anything.
    QCoro::Task<void> attach();
    bool isAttached() const { return m_attached; }
    // The run's file locations.
    AppPath &paths() const { return *m_deps.paths; }
    QCoro::Task<void> updateTray();

    // ----- core lifecycle: connecting, initialising, the shared restart, TUN authorisation
    // (core_lifecycle.cpp)
    CoreLifecycle &coreLifecycle() { return m_lifecycle; }

    // ----- profile setup: config.yaml for the core, one setup at a time (profile_setup.cpp)
    ProfileSetup &profileSetup() { return m_setup; }

    // ----- start, stop and apply
    QCoro::Task<void> updateStatus(bool start, bool isInit = false);
    QCoro::Task<void> applyProfile(bool force = false, bool silence = false,
                                   CoreGateway::PreloadInvoke preloadInvoke = {});
    QCoro::Task<bool> needSetup();
    // Debounced silent apply; a later call within the wait replaces the pending one.
    void applyProfileDebounce(std::optional<Millis> duration = std::nullopt, bool force = false);
    QCoro::Task<void> updateTraffic();
    // Another profile became current: empty delays, logs and connections, forced apply.
    void fullSetup();
    // Debounced live update of the kernel settings the running core can change.
    void updateConfigDebounce();
    QCoro::Task<void> updateConfig();
    // Toggles proxying.
    void updateStart();
    // The outbound mode by choice (tray, dashboard) and by hot key (cycles rule, global, direct).
    void changeMode(Mode mode);
    void updateMode();
    void addCheckIp();
    void updateRunTime();

    // Runs a job with the busy indicator of the tag (none: no indicator); errors as a dialog
    // unless silent. False when the job failed.
    QCoro::Task<bool> loadingRun(std::function<QCoro::Task<void>()> action, std::optional<LoadingTag> tag,
                                 bool silence = false, std::optional<std::string> title = std::nullopt);
    // A capturing lambda handed straight to a runner is destroyed twice by g++ 12 when the call is
    // awaited (common/await_temporaries.h): name it in a std::function first.
    template<typename F>
        requires TemporaryDestroyedTwiceWhenAwaited<F>
    QCoro::Task<bool> loadingRun(F &&action, std::optional<LoadingTag> tag, bool silence = false,
                                 std::optional<std::string> title = std::nullopt) = delete;

    // ----- system
    // Ends the application: the system proxy is cleared and the tray removed (bounded), then the
    // core is shut down whatever the clearing did; the process ends within kExitLimit in any case.
    QCoro::Task<void> handleExit();
    // The core went away while connected (its crash event, or the channel's "socket done"): the
    // state shows a stopped proxy, the system proxy no longer points at the dead core.
    // The user-worded notice is shown only when showNotice (the application in the foreground);
    // the message itself goes to the log.
    QCoro::Task<void> handleCoreCrash(std::string message, bool showNotice = true);
    // Quick switches: one flag negated, saved and acted on by whoever watches the setting.
    void updateTun();
    void updateSystemProxy();
    void updateAutoLaunch();
    // Clears all local data (after the user confirmed), then ends the application.
    QCoro::Task<void> handleClear();
    // The hot key's show/hide: hides when visible or when the window manager gives no answer.
    QCoro::Task<void> updateVisible();

    // ----- runners
    // Runs an action that may fail; a failure becomes a notice (or a dialog) and no value.
    template<typename T>
    QCoro::Task<std::optional<T>> safeRun(std::function<QCoro::Task<T>()> action, bool silence = true,
                                          std::optional<std::string> title = std::nullopt);
    QCoro::Task<bool> safeRunVoid(std::function<QCoro::Task<void>()> action, bool silence = true,
                                  std::optional<std::string> title = std::nullopt);
    // A capturing lambda handed straight to a runner is destroyed twice by g++ 12 when the call is
    // awaited (common/await_temporaries.h): name it in a std::function first.
    template<typename T, typename F>
        requires TemporaryDestroyedTwiceWhenAwaited<F>
    QCoro::Task<std::optional<T>> safeRun(F &&action, bool silence = true,
                                          std::optional<std::string> title = std::nullopt) = delete;
    template<typename F>
        requires TemporaryDestroyedTwiceWhenAwaited<F>
    QCoro::Task<bool> safeRunVoid(F &&action, bool silence = true,
                                  std::optional<std::string> title = std::nullopt) = delete;

    ControllerGlobal &global() { return *m_deps.global; }
    CoreGateway &core() { return *m_deps.core; }

    // ----- groups and proxies: the shown groups kept in step with the core, proxy selection, what
    // the current profile remembers of them, the delays and the external providers (proxy_groups.cpp)
    ProxyGroups &proxyGroups() { return m_groups; }

    // Plain views of the state.
    Config config() const;
    bool isStart() const;
    bool isMobile() const;
    std::optional<Profile> currentProfile() const;
    std::optional<std::int64_t> currentProfileId() const;
    std::vector<Group> groups() const;
    // Whether the application's own downloads may go through the core's local proxy.
    bool canUseLocalProxy() const;
    // The User-Agent of subscription downloads.
    std::string ua() const;

    // ----- profile list: adding, storing, reordering and deleting profiles, downloading
    // subscriptions again, pruning unreferenced files, the apply after an edit (profile_list.cpp)
    ProfileList &profileList() { return m_profiles; }

    // ----- store and view
    static constexpr Millis kLocalIpDelay{300};

    void toPage(PageLabel label);

    // Back, close and Ctrl+W: nothing while blocked; hides the window with minimizeOnExit while a
    // tray holds the application, else exits.
    QCoro::Task<void> handleBackOrExit();
    // Whether a tray host shows the application's icon now (the windowed host asks the desktop;
    // without an answer it is taken to be there).
    static void setTrayHostCheck(std::function<bool()> check);
    void backBlock();
    void unBackBlock();
    // Writes the settings document as it is when the burst of changes has ended.
    void savePreferencesDebounce();
    QCoro::Task<void> savePreferences();
    void updateViewSize(QSizeF size);
    void updateBrightness();
    QCoro::Task<void> updateLocalIp();
    // Asks for an address check only when none is known and none runs.
    void tryCheckIp();

    // ----- DDNS: rewriting the current profile from the operator's map, the pause after a manual
    // subscription change, the silent latency test and its rescue (ddns/ddns_replacer*.cpp)
    DdnsReplacer &ddns() { return m_ddns; }
    CloudVersionStorage *cloudVersionStorage() const { return m_deps.cloudVersionStorage; }

private:
    void reportError(const std::string &text, bool silence, const std::optional<std::string> &title);

    QCoro::Task<void> init();
    // False when the start-up ends here: the store was unreadable and the question about it
    // ended the application, or the exit sequence began while it was asked.
    QCoro::Task<bool> handleFailedPreference();
    QCoro::Task<void> initStatus();

    Dependencies m_deps;
    // After m_deps: built from its core and store, they go before them.
    DdnsReplacer m_ddns;
    ProxyGroups m_groups;
    ProfileSetup m_setup;
    CoreLifecycle m_lifecycle;
    ProfileList m_profiles;
    bool m_attachStarted = false;
    bool m_attached = false;
    // The exit sequence has begun: a start-up still under way takes no further step.
    bool m_exitStarted = false;
    // Starts proxying; when the core's listener could not open, says why in a notice.
    QCoro::Task<void> startListening(std::vector<ControllerGlobal::UpdateTask> tasks);
};

template<typename T>
QCoro::Task<std::optional<T>> AppController::safeRun(std::function<QCoro::Task<T>()> action, bool silence,
                                                     std::optional<std::string> title)
{
    try {
        co_return co_await action();
    } catch (...) {
        reportError(describeException(std::current_exception()), silence, title);
    }
    co_return std::nullopt;
}
