#include "app_services.h"

#include <QFileInfo>

#include "cloud/cloud_logout.h"
#include "cloud/cloud_request.h"
#include "cloud/login_state.h"
#include "common/app_path.h"
#include "common/common_print.h"
#include "models/listening_port.h"
#include "common/debouncer.h"
#include "common/preferences.h"
#include "common/private_files.h"
#include "common/secure_store.h"
#include "common/write_failure_listener.h"
#include "controller/app_controller.h"
#include "controller/channel_core_gateway.h"
#include "controller/dav_password.h"
#include "ddns/ddns_smart_detection.h"
#include "controller/global_state.h"
#include "controller/global_state_adapter.h"
#include "controller/http_script_fetcher.h"
#include "controller/provider_stores.h"
#include "controller/script_evaluator.h"
#include "core/core_client.h"
#include "core/core_event_hub.h"
#include "core/core_process_guard.h"
#include "core/core_channel.h"
#include "core/request_helper_service_client.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "l10n/app_localization_delegate.h"
#include "l10n/app_localizations.h"
#include "manager/core_manager.h"
#include "manager/proxy_manager.h"
#include "plugins/window.h"
#include "profile/migration.h"
#include "profile/profile_update.h"
#include "profile/shaking_profile_task.h"
#include "providers/app_container.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/group_state_providers.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"
#include "request/helper_ping.h"
#include "request/request.h"
#include "request/vantor_http_overrides.h"
#include "state/provider_container.h"
#include "views/proxies/delay_test_runner.h"

namespace {
AppServices *g_current = nullptr;

// Started without waiting by start(); the completer tells the exit (and tests) when it is over.
QCoro::Task<void> runStartupUpdates(AppController *controller, Completer<void> done)
{
    try {
        auto update = controller->profileList().updateSubscriptionsOnStartup();
        co_await std::move(update);
    } catch (...) {
        commonPrint().log("Start-up update of subscriptions failed: " + describeException(std::current_exception()));
    }
    done.safeComplete();
}

} // namespace

AppServices *AppServices::current()
{
    return g_current;
}

AppServices::AppServices() : AppServices(Options{}) {}

AppServices::AppServices(Options options) : m_options(std::move(options)), m_cloudRequest(m_options.cloud)
{
    if (m_options.desktop)
        m_desktop = std::make_unique<InstalledDesktopFacades>(*m_options.desktop);
    m_cloudRequest.setLoginState(&m_loginState);
    m_cloudRequest.setVersionStorage(&m_cloudVersionStorage);
    m_cloudRequest.setGlobal(&m_global);
    m_previousDebouncer = setDebouncer(&m_debouncer);
    m_previousGlobal = setGlobalState(&m_global);
    // Before anything is written: the database, settings and profile files hold addresses with
    // their tokens.
    m_previousFileMask = PrivateFiles::restrictNewFiles();
    if (!m_options.paths)
        m_ownPaths = std::make_unique<AppPath>();
    m_paths = m_options.paths ? m_options.paths : m_ownPaths.get();
    m_previousPaths = setAppPath(m_paths);
    m_preferences = std::make_unique<Preferences>(*m_paths);
    setPreferences(m_preferences.get());
    m_database = std::make_unique<Database>(*m_paths);
    setDatabase(m_database.get());
    m_request = std::make_unique<Request>();
    setRequest(m_request.get());
    m_helperPing = std::make_unique<RequestHelperPing>(*m_request, RequestHelperPing::registeredHelperCheck());
    setHelperPing(m_helperPing.get());
    if (!m_options.secureStore)
        m_ownSecureStore = std::make_unique<FileSecureStore>(FileSecureStore::defaultFolder());
    m_secureStore = m_options.secureStore ? m_options.secureStore : m_ownSecureStore.get();
    setSecureStore(m_secureStore);
    CoreChannel::Dependencies channel;
    channel.events = &m_coreEvents;
    m_coreChannel = std::make_unique<CoreChannel>(std::move(channel));
    m_coreClient = std::make_unique<CoreClient>(*m_coreChannel);
    g_current = this;
}

AppServices::~AppServices()
{
    // An update still downloading ends now, while what it reports to still exists.
    if (m_startupUpdatesStarted)
        cancelDownloads();
    if (g_current == this)
        g_current = nullptr;
    if (m_ddns)
        m_ddns->dispose();
    m_ddnsStatus = state::Subscription();
    m_ddnsProfile = state::Subscription();
    // Listeners and pending debounced actions first: they reach the controller and the state.
    if (m_testAccountListener)
        m_loginState.removeListener(m_testAccountListener);
    m_proxyManager.reset();
    m_settingsSave = state::Subscription();
    m_coreManager.reset();
    m_debouncer.cancelAll();
    m_request->setOverrides(nullptr);
    setWriteFailureListener({});
    m_global.endRun();
    m_cloudRequest.setGlobal(nullptr);
    m_delayTestRunner.reset();
    m_controller.reset();
    if (state::ProviderContainer::global() == m_container.get())
        state::ProviderContainer::setGlobal(nullptr);
    m_container.reset();
    setSecureStore(nullptr);
    setHelperPing(nullptr);
    setRequest(nullptr);
    setDatabase(nullptr);
    m_database.reset();
    setPreferences(nullptr);
    m_preferences.reset();
    // What the state's and the controller's ends asked for is dropped; another run's debouncer
    // and file locations, installed after this one's, stay.
    m_debouncer.cancelAll();
    if (Debouncer *installed = setDebouncer(m_previousDebouncer); installed != &m_debouncer)
        setDebouncer(installed);
    if (GlobalState *installed = setGlobalState(m_previousGlobal); installed != &m_global)
        setGlobalState(installed);
    if (AppPath *installed = setAppPath(m_previousPaths); installed != m_paths)
        setAppPath(installed);
    PrivateFiles::restoreNewFileMask(m_previousFileMask);
}

void AppServices::installWindow(Window *window)
{
    if (!m_desktop)
        throw AppError("The application services were given no desktop facades");
    m_desktop->installWindow(window);
}

QCoro::Task<void> AppServices::tidyLeftovers()
{
    const QString temp = co_await m_paths->tempPath();
    PrivateFiles::clearFolder(temp);
    const QString home = co_await m_paths->homeDirPath();
    PrivateFiles::restrictTree(home);
}

void AppServices::endStaleCores()
{
    const ClashConfig patch = m_container->read(patchClashConfigProvider);
    std::vector<quint16> ports;
    for (const auto port : {patch.mixedPort, patch.port, patch.socksPort})
        if (ListeningPort::isTcpPort(port))
            ports.push_back(static_cast<quint16>(port));
    CoreProcessGuard::endStaleCores(m_paths->bundledCorePath(), ports);
}

QCoro::Task<Config> AppServices::loadConfig()
{
    auto configMap = co_await m_preferences->getConfigMap();
    Database *db = m_database.get();
    Preferences *prefs = m_preferences.get();
    Migration::Restore restore = [db, prefs](MigrationData data) -> QCoro::Task<Config> {
        if (!data.profiles.empty() || !data.scripts.empty() || !data.rules.empty() || !data.links.empty()) {
            auto rows = db->restore(std::move(data.profiles), std::move(data.scripts), std::move(data.rules),
                                    std::move(data.links));
            co_await std::move(rows);
        }
        Config config = Config::realFromJson(data.configMap ? *data.configMap : Json(nullptr));
        auto save = prefs->saveConfig(config);
        co_await std::move(save);
        co_return config;
    };
    Migration migrate(*m_preferences);
    auto migrated = migrate.migrationIfNeeded(std::move(configMap), std::move(restore));
    co_return co_await std::move(migrated);
}

QCoro::Task<void> AppServices::fallBackToStoredSettings()
{
    // The store holds the file's values again by now.
    auto storedMap = co_await m_preferences->getConfigMap();
    if (!m_container)
        co_return;
    Config stored = Config::realFromJson(storedMap ? *storedMap : Json(nullptr));
    DavPassword::fill(stored);
    restoreStoredSettings(*m_container, stored);
    // The state is the stored one again: the save this change asks for would only fail once more
    // and say so again (the current profile, which the profile list decides, waits for the next
    // change of a setting).
    m_container->flush();
    m_debouncer.cancel(FunctionTag::savePreferences);
}

QCoro::Task<void> AppServices::load()
{
    if (m_controller)
        throw AppError("The application services are already loaded");
    // A load that failed half-way (a retry after the start-up error screen) starts afresh.
    if (m_container) {
        m_settingsSave = state::Subscription();
        m_proxyManager.reset();
        m_coreManager.reset();
        if (state::ProviderContainer::global() == m_container.get())
            state::ProviderContainer::setGlobal(nullptr);
        m_container.reset();
    }
    auto tidy = tidyLeftovers();
    co_await std::move(tidy);
    // The version the screens show, the ticket subject and the default User-Agent carry, and the
    // update check compares, is the running build's; until here only the fallback stands.
    auto package = loadPackageInfo();
    m_global.packageInfo = co_await std::move(package);
    Config config = co_await loadConfig();
    // Both only read the preference store; they run together.
    auto baseUrl = m_cloudRequest.primeBaseUrlFromCache();
    auto signIn = m_loginState.restoreFromPreferences();
    co_await std::move(baseUrl);
    co_await std::move(signIn);
    DavPassword::fill(config);
    // The profile list decides the current profile: the first one, or none.
    auto profiles = co_await m_database->profilesDao().all().get();
    std::vector<std::int64_t> profileIds;
    for (const Profile &profile : profiles)
        profileIds.push_back(profile.id);
    auto orphans = removeOrphanProfileFiles(*m_paths, std::move(profileIds));
    const std::vector<QString> removedFiles = co_await std::move(orphans);
    for (const QString &removed : removedFiles)
        commonPrint().log("Removed the stored files of a profile that no longer exists: "
                          + QFileInfo(removed).fileName().toStdString());
    config.currentProfileId = profiles.empty() ? std::nullopt : std::optional<std::int64_t>(profiles.front().id);
    m_loadedConfig = config;
    // The texts of the configured language (or the system's), before anything shows a text. Not
    // matched against the supported list: a locale without a catalog shows the English defaults
    // until the screen layer loads a supported one.
    AppLocalizations::load(LocaleChoice::startupLocale(config.appSettingProps.locale, LocaleChoice::systemLocales()));

    auto overrides = buildAppStateOverrides(AppState::initial(Brightness::light));
    for (auto &o : buildConfigOverrides(config))
        overrides.push_back(std::move(o));
    overrides.push_back(databaseProvider.overrideWithValue(m_database.get()));
    overrides.push_back(appPathProvider.overrideWithValue(m_paths));
    overrides.push_back(cloudVersionStorageProvider.overrideWithValue(&m_cloudVersionStorage));
    m_container = createAppContainer(std::move(overrides));
    state::ProviderContainer::setGlobal(m_container.get());
    // One profile at a time: rows an older run left beside the first go, with their documents.
    if (profiles.size() > 1)
        m_container->notifier(profilesProvider).setAndReorder(profiles);

    // The window's saved size and position, before anything shows it.
    if (auto *w = window()) {
        auto init = w->init(config.windowProps);
        co_await std::move(init);
    }
    wireGlobalState();
    buildController();
    m_testAccountListener = bindCloudTestAccountProvider(*m_container, m_loginState);
}

void AppServices::wireGlobalState()
{
    auto &global = m_global;
    global.beforeInit = false;
    global.setCore(&coreChannel());
    global.setScriptFetcher(httpClientScriptFetcher(m_request->defaultDio(), scriptFetchFence()));
    global.setErrorHandler([](std::exception_ptr error) {
        commonPrint().log("Update loop failed: " + describeException(error));
    });
    global.setScreenHost(m_options.screenHost);
    // A change the settings file could not take (a full disk) is told, not only logged, and the
    // settings go back to what is stored: what the screens show would otherwise look applied and
    // be gone at the next start without a word.
    setWriteFailureListener([this](const QString &path, std::exception_ptr error) {
        m_global.showNotifier(describeException(error));
        if (path == m_preferences->_primaryPreferencesFile()) {
            auto fallBack = fallBackToStoredSettings();
            (void)fallBack;
        }
    });
    coreChannel().setHelperServiceClient(std::make_shared<RequestHelperServiceClient>(*m_request));

    state::ProviderContainer *c = m_container.get();
    // The controller decides (attached, connected, started; a blank User-Agent falls back to the
    // package's); before it exists nothing goes through the local proxy.
    const std::string defaultUA = defaultUserAgent();
    m_request->setOverrides(std::make_shared<VantorHttpOverrides>(VantorHttpOverrides::Environment{
        [this] { return m_controller && m_controller->canUseLocalProxy(); },
        [c] { return static_cast<int>(c->read(patchClashConfigProvider).mixedPort); },
        [this, defaultUA] { return m_controller ? m_controller->ua() : defaultUA; },
    }));
}

ScriptFetchFence AppServices::scriptFetchFence()
{
    state::ProviderContainer *c = m_container.get();
    ScriptFetchFence fence;
    // The controller's port counts whether or not it is open now: the core may still run with
    // the configuration that opened it.
    fence.ownPorts = [c] {
        std::set<int> ports{Request::kHelperPort};
        const std::string controller(externalControllerText(ExternalControllerStatus::open));
        ports.insert(std::stoi(controller.substr(controller.rfind(':') + 1)));
        const ClashConfig patch = c->read(patchClashConfigProvider);
        for (const auto port : {patch.mixedPort, patch.port, patch.socksPort, patch.redirPort, patch.tproxyPort})
            if (ListeningPort::isTcpPort(port))
                ports.insert(static_cast<int>(port));
        return ports;
    };
    Request *http = m_request.get();
    fence.viaLocalProxy = [http](const QUrl &url) {
        const auto overrides = http->overrides();
        return overrides && overrides->handleFindProxy(url) != "DIRECT";
    };
    return fence;
}

std::string AppServices::defaultUserAgent() const
{
    return PackageInfoExtension::ua(m_global.packageInfo);
}

void AppServices::buildController()
{
    Database *db = m_database.get();
    Preferences *prefs = m_preferences.get();
    AppController::Dependencies deps;
    deps.core = std::make_shared<ChannelCoreGateway>(coreClient(), *m_paths, &m_cloudVersionStorage);
    deps.stores = providerStores(*m_container);
    deps.global = std::make_shared<GlobalStateAdapter>(m_global);
    CloudVersionStorage *cloudVersion = &m_cloudVersionStorage;
    CoreClient *core = m_coreClient.get();
    deps.checkAndUpdateAndCopy = [cloudVersion, core](Profile profile) -> QCoro::Task<std::optional<Profile>> {
        auto check = ProfileUpdate::checkAndUpdateAndCopy(std::move(profile), cloudVersion, *core);
        co_return co_await std::move(check);
    };
    // A file found damaged at this start was emptied (a copy kept beside it): the user is asked about
    // it as about a store that cannot be opened.
    deps.preferencesReadable = [prefs]() -> QCoro::Task<bool> { co_return co_await prefs->isInit(); };
    deps.clearPreferences = [prefs]() -> QCoro::Task<void> { co_await prefs->clearPreferences(); };
    deps.saveConfig = [prefs](Config config) -> QCoro::Task<bool> { co_return co_await prefs->saveConfig(std::move(config)); };
    deps.closeDatabase = [db]() -> QCoro::Task<void> { co_await db->close(); };
    deps.defaultUA = defaultUserAgent();
    deps.cloudVersionStorage = &m_cloudVersionStorage;
    deps.ddnsMapSource = &m_cloudRequest;
    deps.paths = m_paths;
    m_controller = std::make_unique<AppController>(std::move(deps));

    CoreManager::Dependencies manager;
    manager.container = m_container.get();
    manager.controller = m_controller.get();
    manager.core = &coreClient();
    manager.events = &m_coreEvents;
    manager.debouncer = &m_debouncer;
    manager.isForeground = m_options.isForeground;
    m_coreManager = std::make_unique<CoreManager>(std::move(manager));
    // Clears a system proxy left behind by an earlier run at once, then follows proxying.
    m_proxyManager = std::make_unique<ProxyManager>(*m_container);

    // Every settings change is written once its burst has ended. The one listener that saves, in
    // both hosts: the desktop managers only run with a window.
    AppController *controller = m_controller.get();
    m_settingsSave = m_container->listen(configProvider, [controller](const Config &) {
        controller->savePreferencesDebounce();
    });
}

QCoro::Task<void> AppServices::start()
{
    if (!m_controller)
        throw AppError("The application services are not loaded");
    endStaleCores();
    auto attach = m_controller->attach();
    co_await std::move(attach);
    m_startupUpdatesStarted = true;
    auto subscriptions = runStartupUpdates(m_controller.get(), m_startupUpdates);
    (void)subscriptions;
    if (m_options.ddnsSmartDetection)
        startDdnsSmartDetection();
}

void AppServices::startDdnsSmartDetection()
{
    if (m_ddns)
        return;
    DdnsSmartDetection::Environment env;
    GlobalState *global = &m_global;
    env.isMounted = [global] { return global->screenHost() != nullptr; };
    env.isForeground = m_options.isForeground ? m_options.isForeground : [] { return true; };
    env.showNotice = [global](std::string text) { global->showNotifier(text); };
    env.showPrompt = [global](std::string title, std::string text, std::string confirm) {
        auto shown = global->showMessage(std::move(text), std::move(title), std::move(confirm), false, false);
        (void)shown;
    };
    m_ddns = std::make_shared<DdnsSmartDetection>(m_controller->ddns(), std::move(env));
    std::weak_ptr<DdnsSmartDetection> weak = m_ddns;
    m_ddnsStatus = m_container->listen(
        ddnsSmartDetectionProvider,
        [weak](const DdnsDetectionState &state) {
            if (auto loop = weak.lock())
                loop->_handleDdnsFailurePrompt(state.status);
        },
        true);
    // A newly current profile is checked at once when the map is known.
    AppController *controller = m_controller.get();
    m_ddnsProfile = m_container->listen(currentProfileIdProvider, [controller](const std::optional<std::int64_t> &id) {
        if (!id || !controller->isAttached() || !controller->ddns().mapSource().ddnsFetchSucceeded())
            return;
        auto verify = [](AppController *c) -> QCoro::Task<void> {
            try {
                auto check = c->ddns().verifyCurrentProfileDdnsEffective();
                co_await std::move(check);
            } catch (...) {
                commonPrint().log("[DDNS_TEST] verify error: " + describeException(std::current_exception()));
            }
        };
        auto running = verify(controller);
        (void)running;
    });
    m_ddns->_startDdnsTestTask();
}

void AppServices::startCloudBaseUrlRefresh()
{
    auto refresh = m_cloudRequest.refreshBaseUrl();
    (void)refresh;
}

std::shared_ptr<CloudLogoutEnvironment> AppServices::cloudLogoutEnvironment()
{
    if (!m_controller)
        throw AppError("The application services are not loaded");
    return applicationCloudLogoutEnvironment(*m_controller, *m_container);
}

QCoro::Task<void> AppServices::logout()
{
    auto run = performCloudLogout(m_loginState, m_cloudRequest, cloudLogoutEnvironment());
    co_await std::move(run);
}

QCoro::Task<void> AppServices::startupUpdates()
{
    if (!m_startupUpdatesStarted || m_startupUpdates.isCompleted())
        co_return;
    co_await m_startupUpdates.future();
}

void AppServices::cancelDownloads()
{
    m_request->cancelSubscriptionDownloads();
    ScriptEvaluator::stopRunning();
}

QCoro::Task<void> AppServices::exit()
{
    // A download in flight would hold the exit (and the controller it reports to must outlive it).
    cancelDownloads();
    auto updates = startupUpdates();
    co_await std::move(updates);
    auto run = m_controller->handleExit();
    co_await std::move(run);
}
