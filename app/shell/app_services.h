#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "cloud/login_state.h"
#include "common/completer.h"
#include "common/debouncer.h"
#include "controller/global_state.h"
#include "controller/http_script_fetcher.h"
#include "core/core_channel.h"
#include "core/core_client.h"
#include "core/core_event_hub.h"
#include "models/config.h"
#include "plugins/desktop_facade_set.h"
#include "remote_config/cloud_version_storage.h"
#include "request/helper_ping.h"
#include "screen_services/screen_services.h"
#include "state/subscription.h"

class AppController;
class AppPath;
class CloudLogoutEnvironment;
class CoreManager;
class Database;
class DelayTestRunner;
class Preferences;
class ProxyManager;
class Request;
class ScreenHost;
class SecureStore;
namespace state {
class ProviderContainer;
}

// The running application without its screens: settings, database, the provider container, the
// global state, the core channel, the application controller and the core manager, wired as the
// root application wires them. It owns the run's core channel, its client and the hub its events
// arrive at, and hands them to the controller, the core manager, the global state and the screens:
// two instances in one process each talk to a core of their own. The desktop facades (window, tray,
// system, proxy platform, ...) are the host's: it hands them over as one set, which the services
// install as the process's for their life (tests install their own and hand none).
//
// For its life it is the process-wide database and preference store, and its container is the
// global one the screens read. It owns the run's sign-in state and the cloud pages' notices, which
// it hands to the cloud client and the screens; the screens hold the notices weakly (they may
// outlive the services in the windowed host). It owns the run's remote configuration and DDNS map
// (CloudVersionStorage), which it hands to the cloud client, the controller, the profile update,
// the group display state and the screens. It owns the run's cloud client (CloudRequest), which it
// hands to the screens, the logout and, as the DDNS map's source, to the controller. It owns the
// run's HTTP layer (Request, with the local proxy its clients go through), the helper service's
// ping on it and, unless handed one, the secrets' store, and installs them as the process's for
// its life: leaves in profile/, controller/ and the screens reach them through their accessors.
// It owns the run's global state (GlobalState), which it hands to the controller, the screens, the
// cloud client and the windowed host, and installs as the process's for its life for two leaves
// of the cloud layer (the link-failure dialog, the update check's current version).
class DdnsSmartDetection;

class AppServices
{
public:
    struct Options
    {
        // The run's file locations (the user's own when null); the caller keeps ownership. The
        // services install them as the process's (appPath()) for their life.
        AppPath *paths = nullptr;
        // Where dialogs and notices go; none in a headless run.
        ScreenHost *screenHost = nullptr;
        // Whether the application is in the foreground; always when not set.
        std::function<bool()> isForeground;
        // Runs the DDNS smart detection once the start-up subscription update has ended.
        bool ddnsSmartDetection = false;
        // The cloud client's mirrors, proxy and timing (the operator's and the environment's by
        // default).
        CloudRequest::Options cloud{};
        // This run's desktop facades, installed from construction until the services are gone;
        // none: the ones installed stay as they are.
        std::optional<DesktopFacadeSet> desktop{};
        // The secrets' store, installed for the services' life; the caller keeps ownership. None:
        // this machine's (FileSecureStore in its default folder), owned by the services.
        SecureStore *secureStore = nullptr;
    };

    AppServices();
    explicit AppServices(Options options);
    ~AppServices();
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    // Reads the settings (migrating older ones), the cached cloud base address and the stored
    // sign-in (LoginState: no server asked) and the profile list, then builds the state and the
    // controller, and keeps the navigation's test-account flag in step with the sign-in. Once,
    // before start().
    QCoro::Task<void> load();
    // Attaches the controller (core connection, first start or apply), then starts the update of
    // the subscriptions due at start-up without waiting for it: no download holds the start-up.
    QCoro::Task<void> start();
    // Ends once the start-up update of subscriptions has run (at once when none was started).
    QCoro::Task<void> startupUpdates();
    // Cuts every subscription download and override script short (a stop asked during the
    // start-up or an add): neither may hold the stop.
    void cancelDownloads();
    // The exit sequence: downloads cancelled and the start-up update ended, then system proxy
    // cleared, core shut down, process end requested.
    QCoro::Task<void> exit();

    // Starts choosing the cloud's base address from the remote configuration without waiting;
    // it handles its own failures. The shell calls it once start-up has shown its first screen.
    void startCloudBaseUrlRefresh();
    // What the logout's clean-up works on: this controller, this container, the root navigator.
    std::shared_ptr<CloudLogoutEnvironment> cloudLogoutEnvironment();
    // Signs the user out (performCloudLogout over cloudLogoutEnvironment()); the local clean-up
    // goes on after it completes.
    QCoro::Task<void> logout();

    // What the screens use of this run: the sign-in state, the notices, the remote configuration
    // and the cloud client from the start, the rest once loaded (the shell hands it to the engine
    // it builds).
    ScreenServices screenServices();

    // The instance alive in this process (the shell's own QML managers reach the controller and
    // the state through it), or null before one is built and after it is gone.
    static AppServices *current();

    bool isLoaded() const { return static_cast<bool>(m_controller); }
    AppPath &paths() { return *m_paths; }
    Database &database() { return *m_database; }
    Preferences &preferences() { return *m_preferences; }
    Request &request() { return *m_request; }
    HelperPing &helperPing() { return *m_helperPing; }
    SecureStore &secureStore() { return *m_secureStore; }
    state::ProviderContainer &container() { return *m_container; }
    AppController &controller() { return *m_controller; }
    CoreManager &coreManager() { return *m_coreManager; }
    LoginState &loginState() { return m_loginState; }
    CloudToast &cloudToast() { return m_cloudToast; }
    CloudVersionStorage &cloudVersionStorage() { return m_cloudVersionStorage; }
    CloudRequest &cloudRequest() { return m_cloudRequest; }
    CoreEventHub &coreEvents() { return m_coreEvents; }
    CoreChannel &coreChannel() { return *m_coreChannel; }
    CoreClient &coreClient() { return *m_coreClient; }
    Debouncer &debouncer() { return m_debouncer; }
    GlobalState &global() { return m_global; }
    // The DDNS detection loop once start() began it (the window passes it its resumes).
    DdnsSmartDetection *ddnsSmartDetection() { return m_ddns.get(); }
    const Config &loadedConfig() const { return m_loadedConfig; }
    // The window of this run's desktop facades, once the windowed host has built it (before
    // load(), which places it).
    void installWindow(Window *window);

private:
    QCoro::Task<Config> loadConfig();
    // After a settings change the preference file could not take: the state (what the screens and
    // the controller read) goes back to the stored settings, and what follows them (the core's
    // ports) follows again.
    QCoro::Task<void> fallBackToStoredSettings();
    // What a run that ended abnormally may have left: plain copies in the private temporary
    // folder, files readable by others.
    QCoro::Task<void> tidyLeftovers();
    // Ends a core of an earlier run that still holds one of the kernel settings' ports.
    void endStaleCores();
    void wireGlobalState();
    // Where override scripts may not send requests: the application's own ports.
    ScriptFetchFence scriptFetchFence();
    void buildController();
    void startDdnsSmartDetection();
    std::string defaultUserAgent() const;

    Options m_options;
    // Next: the facades stay installed until everything that calls them is gone.
    std::unique_ptr<InstalledDesktopFacades> m_desktop;
    // First: the last to go, after everything that listens to it.
    LoginState m_loginState;
    CloudToast m_cloudToast;
    CloudVersionStorage m_cloudVersionStorage;
    // After the sign-in state and the storage it is handed, before everything that calls it: it
    // goes once the controller, the DDNS loop and the screens' runners are gone.
    CloudRequest m_cloudRequest;
    // The run's bursts (settings saves, profile applies, start presses), installed as the
    // process's for the services' life; before everything whose actions it holds.
    Debouncer m_debouncer;
    Debouncer *m_previousDebouncer = nullptr;
    // The run's global state (its update loop, start time, dialogs for code without a screen),
    // handed to the controller, the screens and the windowed host, and installed for the leaves
    // that are not handed it; before everything that calls it.
    GlobalState m_global;
    GlobalState *m_previousGlobal = nullptr;
    unsigned m_previousFileMask = 0;
    AppPath *m_paths = nullptr;
    // The user's own file locations, when the options name none.
    std::unique_ptr<AppPath> m_ownPaths;
    AppPath *m_previousPaths = nullptr;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<Database> m_database;
    // The run's HTTP layer (with the local proxy it goes through), the helper's ping on it and the
    // secrets' store, installed for the services' life: read by leaves (the profile update, the
    // editor's import, the profile cipher, ...). Before everything that calls them.
    std::unique_ptr<Request> m_request;
    std::unique_ptr<RequestHelperPing> m_helperPing;
    std::unique_ptr<SecureStore> m_ownSecureStore;
    SecureStore *m_secureStore = nullptr;
    // Before everything that calls the core or listens to it; the channel's end kills a core it
    // started that still runs.
    CoreEventHub m_coreEvents;
    std::unique_ptr<CoreChannel> m_coreChannel;
    std::unique_ptr<CoreClient> m_coreClient;
    Config m_loadedConfig;
    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<AppController> m_controller;
    // The proxies page's delay tests, made the first time the screens ask once loaded.
    std::unique_ptr<DelayTestRunner> m_delayTestRunner;
    std::unique_ptr<CoreManager> m_coreManager;
    std::unique_ptr<ProxyManager> m_proxyManager;
    state::Subscription m_settingsSave;
    std::shared_ptr<DdnsSmartDetection> m_ddns;
    state::Subscription m_ddnsStatus;
    state::Subscription m_ddnsProfile;
    std::uint64_t m_testAccountListener = 0;
    // Completed when the start-up update of subscriptions has ended; only waited for once started.
    Completer<void> m_startupUpdates;
    bool m_startupUpdatesStarted = false;
};
