#include "windowed_host.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QClipboard>
#include <QDir>
#include <QApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QSslSocket>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QUrl>

#include "cloud/cloud_request.h"
#include "theme/controls/accessible_enabled_state.h"
#include "cloud/cloud_version_update.h"
#include "cloud/login_state.h"
#include "cloud/screens/detached.h"
#include "cloud/screens/update/navigator_update_presenter.h"
#include "common/app_error.h"
#include "common/app_path.h"
#include "common/common_print.h"
#include "common/memory_trim.h"
#include "common/preference_file_store.h"
#include "common/preferences.h"
#include "common/scheduler.h"
#include "common/uncaught_errors.h"
#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "database/database.h"
#include "enum/enum_traits.h"
#include "models/copy_with.h"
#include "plugins/auto_launch.h"
#include "plugins/file_auto_launch.h"
#include "plugins/local_system.h"
#include "plugins/plugin_registry.h"
#include "plugins/proxy_platform.h"
#include "plugins/qt_window.h"
#include "plugins/system_facade.h"
#include "plugins/tray.h"
#include "plugins/untouched_proxy_platform.h"
#include "plugins/window.h"
#include "providers/app_state_providers.h"
#include "providers/navigation_state_providers.h"
#include "providers/screen_locale.h"
#include "providers/settings_providers.h"
#include "qml_modules.h"
#include "request/external_url.h"
#include "request/helper_ping.h"
#include "request/request.h"
#include "shell/app_services.h"
#include "shell/focus_reveal.h"
#include "shell/headless_host.h"
#include "shell/main_window_events.h"
#include "shell/qml/bootstrap_view_model.h"
#include "shell/qml/shell.h"
#include "shell/qml/windowed_screen_host.h"
#include "shell/startup/bootstrap_rules.h"
#include "shell/startup/error_hooks.h"
#include "shell/startup/host_launch.h"
#include "shell/startup/single_instance_guard.h"
#include "shell/stop_signals.h"
#include "shell/windowed/desktop_facades.h"
#include "shell/windowed/host_automation.h"
#include "state/provider_container.h"
#include "theme/common_theme.h"
#include "theme/controls/back_block.h"
#include "theme/material_icons.h"
#include "theme/qml/theme.h"
#include "theme/web_font_cache.h"
#include "widgets/qml/base_navigator.h"

namespace {

// How long after the first frame the start counts as settled.
constexpr Millis kStartSettled{10000};

// Every event handler runs inside the guarded zone: what escapes one ends in the crash log. A
// widget application, since the tray menu and the file dialogs are widgets.
class GuardedApplication final : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            UncaughtErrors::report(std::current_exception());
            return false;
        }
    }
};

// The first HTTPS request of a start (the base-URL refresh, right after the bootstrap) loads the
// TLS backend and initialises OpenSSL, which held the event loop for 50-150 ms in front of the
// window's first frame. Done here on a pool thread while the event loop builds the window, the
// request finds it ready. The backend's loading is guarded by Qt, so whichever comes first loads it.
void prepareTls()
{
    QThreadPool::globalInstance()->start([] { QSslSocket::supportsSsl(); });
}

std::vector<std::string> argumentsAfterProgram(int argc, char **argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return args;
}

std::string readEnvironment(const std::string &name)
{
    return qEnvironmentVariable(name.c_str()).toStdString();
}

QCoro::Task<void> upgradeMarker(Preferences &prefs)
{
    // Runs before the application state is loaded: the version is read here, not from the
    // global state, which still holds the fallback.
    auto load = loadPackageInfo();
    const std::string version = (co_await std::move(load)).version;
    auto store = co_await prefs.getInstance();
    if (!store)
        co_return;
    const std::string stored = store->getString("lastLaunchedAppVersion").value_or("");
    if (auto step = BootstrapRules::upgradeMarkerStep(stored, version)) {
        commonPrint().log(step->logLine);
        store->setString("lastLaunchedAppVersion", step->newMarker);
    }
}

// The bootstrap's steps on this run's services.
BootstrapViewModel::Steps bootstrapSteps(AppServices *services)
{
    Preferences *prefs = &services->preferences();
    BootstrapViewModel::Steps steps;
    steps.preferencesReady = [prefs]() -> QCoro::Task<void> {
        auto ready = prefs->ready();
        co_await ready;
    };
    steps.upgradeMarker = [prefs]() -> QCoro::Task<void> {
        auto marker = upgradeMarker(*prefs);
        co_await std::move(marker);
    };
    CloudRequest *cloud = &services->cloudRequest();
    steps.primeBaseUrl = [cloud]() -> QCoro::Task<void> {
        auto prime = cloud->primeBaseUrlFromCache();
        co_await std::move(prime);
    };
    steps.restoreLogin = [services]() -> QCoro::Task<void> {
        auto restore = services->loginState().restoreFromPreferences();
        co_await std::move(restore);
    };
    GlobalState *global = &services->global();
    steps.initState = [global](int version) -> QCoro::Task<state::ProviderContainer *> {
        auto init = global->init(version);
        co_return co_await std::move(init);
    };
    steps.refreshBaseUrl = [cloud] { ErrorHooks::runGuarded(cloud->refreshBaseUrl()); };
    steps.forceRepair = [prefs]() -> QCoro::Task<void> {
        auto repair = prefs->forceRecoverAll();
        co_await std::move(repair);
    };
    steps.repairDatabase = [services]() -> QCoro::Task<void> {
        auto setAside = services->database().setAsideDamagedFile();
        const QString kept = co_await std::move(setAside);
        HeadlessHost::printLine("damaged database kept as " + kept.toStdString());
    };
    steps.preferenceStoreName = "shared_preferences";
    steps.openUrl = [](const std::string &url) { return ExternalUrl::open(QString::fromStdString(url)); };
    steps.copyText = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    steps.reportUncaught = [](std::exception_ptr error) { UncaughtErrors::report(error); };
    return steps;
}

// What the shell's screens call, on this run's services; `addSubscription` is --add-subscription.
Shell::Hooks shellHooks(AppServices *services, std::string addSubscription, BootstrapViewModel &bootstrap)
{
    Shell::Hooks hooks;
    hooks.attach = [services]() -> QCoro::Task<void> {
        auto attach = services->controller().attach();
        co_await std::move(attach);
    };
    hooks.afterAttach = [services, addSubscription]() -> QCoro::Task<void> {
        auto update = services->controller().profileList().updateSubscriptionsOnStartup();
        co_await std::move(update);
        // --add-subscription: the profile is added like the user's own (failures are dialogs).
        if (!addSubscription.empty()) {
            auto add = services->controller().profileList().addProfileFormURL(addSubscription);
            co_await std::move(add);
        }
    };
    hooks.backOrExit = [services]() -> QCoro::Task<void> {
        if (services->isLoaded()) {
            auto back = services->controller().handleBackOrExit();
            co_await std::move(back);
        } else
            QCoreApplication::exit(0);
    };
    hooks.exit = [services]() -> QCoro::Task<void> {
        if (services->isLoaded()) {
            auto exit = services->controller().handleExit();
            co_await std::move(exit);
        } else
            QCoreApplication::exit(0);
    };
    hooks.toPage = [services](const QString &label) {
        if (!services->isLoaded())
            return;
        try {
            services->controller().toPage(enumFromJson<PageLabel>(nlohmann::ordered_json(label.toStdString())));
        } catch (const AppError &) {
        }
    };
    hooks.viewSize = [services](double w, double h) {
        if (services->isLoaded())
            services->controller().updateViewSize(QSizeF(w, h));
    };
    hooks.sideWidth = [services](double width) {
        if (services->isLoaded())
            services->container().notifier(sideWidthProvider).setState(width);
    };
    hooks.setShowLabel = [services](bool show) {
        if (!services->isLoaded())
            return;
        services->container().notifier(appSettingProvider).update([show](const AppSettingProps &props) {
            return copyWith(props, [show](AppSettingProps &p) { p.showLabel = show; });
        });
    };
    hooks.updateCheck = [services] {
        runDetached(CloudVersionUpdate::checkAndPrompt(&services->cloudVersionStorage()), "CloudVersionUpdate.checkAndPrompt");
    };
    hooks.attachGaveUp = [&bootstrap] {
        auto error = std::make_exception_ptr(AppError("The application did not attach: the root page never appeared"));
        UncaughtErrors::report(error);
        bootstrap.showFailure(error);
    };
    return hooks;
}

// The window manager's close, resize, move and minimise, carried to the shell and the settings.
MainWindowEvents::Hooks windowEventHooks(Shell *shell, AppServices *services)
{
    return MainWindowEvents::Hooks{
        [shell] { shell->backOrExit(); },
        [services](double w, double h) {
            if (!services->isLoaded())
                return;
            services->container().notifier(windowSettingProvider).update([w, h](const WindowProps &props) {
                return copyWith(props, [w, h](WindowProps &p) {
                    p.width = w;
                    p.height = h;
                });
            });
        },
        [services](double left, double top) {
            if (!services->isLoaded())
                return;
            services->container().notifier(windowSettingProvider).update([left, top](const WindowProps &props) {
                return copyWith(props, [left, top](WindowProps &p) {
                    p.left = left;
                    p.top = top;
                });
            });
        },
        [services] {
            if (services->isLoaded())
                services->controller().savePreferencesDebounce();
        }};
}

// The window stays hidden until the controller attaches and decides; a second start shows it, and
// so does a start that ends on one of the start-up screens, else the process would run on unseen
// until a second start brought it up.
void showWhenNeeded(QQuickWindow *quickWindow, BootstrapViewModel &bootstrap, SingleInstanceGuard *guard)
{
    if (guard)
        guard->setActivateHandler([quickWindow] {
            HeadlessHost::printLine("window: shown for a second start");
            if (quickWindow->windowState() & Qt::WindowMinimized)
                quickWindow->showNormal();
            else
                quickWindow->show();
            quickWindow->raise();
            quickWindow->requestActivate();
        });
    QObject::connect(&bootstrap, &BootstrapViewModel::phaseChanged, quickWindow, [&bootstrap, quickWindow] {
        const auto phase = bootstrap.phase();
        if (phase == BootstrapViewModel::Error || phase == BootstrapViewModel::WindowsUnsupported
            || phase == BootstrapViewModel::VcRequired) {
            HeadlessHost::printLine(std::string("window: shown for the start-up screen ")
                                    + BootstrapViewModel::phaseName(phase));
            quickWindow->show();
            quickWindow->raise();
            quickWindow->requestActivate();
        }
    });
}

class WindowedHost
{
public:
    explicit WindowedHost(HeadlessHost::Options options) : m_options(std::move(options)) {}
    int exec(SingleInstanceGuard *guard);

private:
    void wireReady();
    // Work the first visible frame does not need runs after it (at once once it was drawn).
    void afterFirstFrame(std::function<void()> work);
    void firstFrameDrawn();

    HeadlessHost::Options m_options;
    bool m_firstFrameDrawn = false;
    std::vector<std::function<void()>> m_afterFirstFrame;
    // Made before the services and gone after them.
    std::unique_ptr<AppPath> m_paths;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<HostAutomation> m_automation;
    std::vector<state::Subscription> m_subscriptions;
    // Publishes the theme's colours into the services' global state; cut before the services go.
    QMetaObject::Connection m_themePublish;
    std::unique_ptr<ScreenLocale> m_screenLocale;
    std::uint64_t m_loginListener = 0;
};

int WindowedHost::exec(SingleInstanceGuard *guard)
{
    LocalSystem system([]() -> QCoro::Task<bool> { co_return co_await helperPing().ping(); });
    FileAutoLaunch launch(FileAutoLaunch::defaultEntryPath(), QCoreApplication::applicationFilePath());
    UntouchedProxyPlatform untouched;
    WindowedScreenHost screens;
    // The run's file locations: the services install them, and the file dialogs start in their
    // downloads folder.
    m_paths = std::make_unique<AppPath>();
    // This machine's facades, installed by the services for their life; the window joins them once
    // the engine has built it.
    DesktopFacades desktop(*m_paths);
    DesktopFacadeSet facades = desktop.facades();
    facades.system = &system;
    facades.autoLaunch = &launch;
    if (HeadlessHost::leavesDesktopProxy(m_options))
        facades.proxyPlatform = &untouched;
    AppController::setTrayHostCheck([] { return QSystemTrayIcon::isSystemTrayAvailable(); });

    // The facades above are this machine's plug-ins; their registration is recorded in the order
    // every host uses.
    PluginRegistry::registerPlatformPlugins(PluginRegistry::recordRegistration);
    QQmlApplicationEngine engine;
    registerOrvaneQml(engine);
    // The screens of this engine run on this run's services while they exist.
    ScreenServices::attach(engine, [this] { return m_services ? m_services->screenServices() : ScreenServices{}; });
    AppServices::Options options{nullptr, &screens,
                                 [] {
                                     auto *w = window();
                                     return QGuiApplication::applicationState() == Qt::ApplicationActive || !w;
                                 },
                                 /*ddnsSmartDetection=*/true};
    options.desktop = facades;
    options.paths = m_paths.get();
    m_services = std::make_unique<AppServices>(std::move(options));
    Preferences &prefs = m_services->preferences();
    AppServices *services = m_services.get();
    // A preference pass that fails at entry is recorded; the bootstrap's error path handles it.
    ErrorHooks::runGuarded(prefs.ensureReady());

    services->global().setInitializer([services](int) -> QCoro::Task<state::ProviderContainer *> {
        auto load = services->load();
        co_await std::move(load);
        co_return &services->container();
    });

    BootstrapViewModel bootstrap(bootstrapSteps(services));
    Shell *shell = Shell::instance();
    shell->setBootstrap(&bootstrap);
    // Connected ahead of the screens: the application is wired before its first page reacts.
    QObject::connect(&bootstrap, &BootstrapViewModel::phaseChanged, &bootstrap, [this, &bootstrap] {
        if (m_automation)
            m_automation->phaseReached();
        if (bootstrap.phase() == BootstrapViewModel::Ready)
            wireReady();
    });

    // The update offer at start-up shows on the root navigator.
    NavigatorUpdatePresenter updatePresenter([] { return Shell::instance()->rootNavigator(); });
    CloudVersionUpdate::setPresenter(&updatePresenter);
    shell->setHooks(shellHooks(services, m_options.addSubscription, bootstrap));

    engine.load(QUrl(QStringLiteral("qrc:/Orvane/Shell/MainWindow.qml")));
    auto *quickWindow = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!quickWindow) {
        std::fprintf(stderr, "orvane: the main window could not be opened\n");
        return 1;
    }
    installAccessibleEnabledState();
    quickWindow->setGeometry(HostLaunch::kWindowX, HostLaunch::kWindowY, HostLaunch::kWindowWidth,
                             HostLaunch::kWindowHeight);
    QtWindow windowFacade(quickWindow);
    m_services->installWindow(&windowFacade);
    MainWindowEvents events(quickWindow, windowEventHooks(shell, services));
    new FocusReveal(quickWindow); // the window owns it
    showWhenNeeded(quickWindow, bootstrap, guard);
    m_automation = std::make_unique<HostAutomation>(m_options, bootstrap, *shell, *quickWindow);

    QObject::connect(
        quickWindow, &QQuickWindow::frameSwapped, &bootstrap,
        [this, quickWindow, reported = false]() mutable {
            if (reported || !quickWindow->isVisible())
                return;
            reported = true;
            if (m_automation->firstFrameDrawn())
                firstFrameDrawn();
        },
        Qt::QueuedConnection);
    // The system's reachability joins the connectivity scan once the window shows.
    afterFirstFrame([&desktop] { desktop.watchReachability(); });
    // Once the start has settled (the branding, the attach, the core and the profile's apply),
    // what it built only for itself goes: the script objects of the start-up screens (the engine
    // collects only when its heap grows, which an idle window never makes it do), the compiled
    // components no screen uses any more, and the allocator's freed pages.
    TimerHandle settled;
    afterFirstFrame([&engine, &settled] {
        settled = scheduler().singleShot(kStartSettled, [&engine] {
            engine.collectGarbage();
            engine.trimComponentCache();
            MemoryTrim::releaseFreedMemory();
        });
    });
    // A stop signal runs the exit sequence (proxy cleared, core ended); a second one ends at once.
    StopSignals stopSignals([shell](bool again) {
        if (again)
            QCoreApplication::exit(1);
        else
            shell->exitApplication();
    });
    bootstrap.start();
    const int code = QCoreApplication::exec();
    settled.cancel();

    m_subscriptions.clear();
    QObject::disconnect(m_themePublish);
    m_screenLocale.reset();
    if (m_loginListener)
        m_services->loginState().removeListener(m_loginListener);
    BackBlock::instance()->setSink({});
    Shell::instance()->setHooks({});
    CloudVersionUpdate::setPresenter(nullptr);
    m_automation.reset();
    QObject::disconnect(shell, nullptr, &bootstrap, nullptr);
    // A dialog or sheet still open when the loop ended (a stop signal while the start-up asked
    // about a damaged store) answers its waiter as dismissed now, while the services that waiter
    // runs on still exist; left to the engine's teardown below, it answered into a controller
    // already destroyed.
    screens.popToRoot();
    Shell::instance()->setBootstrap(nullptr);
    // The facades go with the services.
    m_services.reset();
    AppController::setTrayHostCheck({});
    return code;
}

void WindowedHost::wireReady()
{
    HeadlessHost::applyOptions(m_services->container(), m_options);
    auto &container = m_services->container();
    AppController *controller = &m_services->controller();
    Shell *shell = Shell::instance();
    Theme *theme = Theme::instance();
    // Code without a screen (tray, notices) reads the derived colours of the theme in force.
    GlobalState *global = &m_services->global();
    const auto publishTheme = [theme, global] {
        global->setCommonTheme(std::make_shared<CommonTheme>(theme->targetTheme().scheme, theme->textScale()));
    };
    QObject::disconnect(m_themePublish);
    m_themePublish = QObject::connect(theme, &Theme::themeBuilt, theme, publishTheme);
    theme->followThemeSetting(container);
    publishTheme();
    // A language chosen on the tools page re-labels every page, the navigation and what opens
    // afterwards at once; the start-up load stays the texts' source until then.
    m_screenLocale = std::make_unique<ScreenLocale>();
    m_screenLocale->follow(container);
    WebFontCache::installSubstitutions();
    // The icon font is in the database before the first screen draws an icon.
    if (MaterialIcons::family().isEmpty())
        commonPrint().log("[FONT] the bundled icon font is not usable");
    // A web font (read from its cache or fetched) re-lays out every text once registered: not
    // before the window has shown its first page, which the installed stand-ins draw meanwhile.
    HttpClient *fontClient = &m_services->request().defaultDio();
    afterFirstFrame([theme, fontClient] {
        WebFontCache::Options fonts;
        fonts.cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/fonts");
        fonts.client = fontClient;
        theme->useWebFonts(std::make_shared<WebFontCache>(fonts));
    });
    BackBlock::instance()->setSink([controller](bool blocked) {
        if (blocked)
            controller->backBlock();
        else
            controller->unBackBlock();
    });
    m_subscriptions.push_back(container.listen(
        currentPageLabelProvider,
        [shell](PageLabel label) { shell->setPageLabel(QString::fromUtf8(std::string(enumName(label)).c_str())); },
        true));
    m_subscriptions.push_back(container.listen(
        currentNavigationItemsStateProvider,
        [shell](const NavigationItemsState &items) {
            QStringList labels;
            for (const auto &item : items.value)
                labels << QString::fromUtf8(std::string(enumName(item.label)).c_str());
            if (!labels.isEmpty())
                shell->setNavigationLabels(labels);
        },
        true));
    m_subscriptions.push_back(container.listen(
        appSettingProvider,
        [shell](const AppSettingProps &props) { shell->setLabelSettings(props.showLabel, props.isAnimateToPage); },
        true));
    LoginState &login = m_services->loginState();
    shell->setSignedIn(login.value());
    m_loginListener = login.addListener([shell, &login] { shell->setSignedIn(login.value()); });
}

void WindowedHost::afterFirstFrame(std::function<void()> work)
{
    if (m_firstFrameDrawn)
        work();
    else
        m_afterFirstFrame.push_back(std::move(work));
}

void WindowedHost::firstFrameDrawn()
{
    m_firstFrameDrawn = true;
    auto pending = std::exchange(m_afterFirstFrame, {});
    for (auto &work : pending)
        work();
}

} // namespace

int runHost(int argc, char **argv)
{
    const auto arguments = argumentsAfterProgram(argc, argv);
    // The web-view window plug-in's title bar runs in a process of its own; that plug-in is not
    // part of this build, so such a process has nothing to show.
    if (ErrorHooks::titleBarRequest(arguments))
        return 0;
    std::vector<char *> rest{argv[0]};
    bool headless = false;
    // A title-bar command line with no integer id is a normal start; its words are no options.
    const int skipped = static_cast<int>(ErrorHooks::titleBarWordCount(arguments));
    for (int i = 1 + skipped; i < argc; ++i) {
        if (std::string(argv[i]) == "--headless")
            headless = true;
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    if (headless)
        return runHeadlessHost(restCount, rest.data());

    ErrorHooks::install();
    GuardedApplication app(restCount, rest.data());
    QGuiApplication::setApplicationName(QStringLiteral("Orvane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("OV"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<SingleInstanceGuard> guard;
    if (!HostLaunch::isDevelopmentLaunch(readEnvironment, arguments)) {
        guard = std::make_unique<SingleInstanceGuard>(SingleInstanceGuard::Options{});
        const auto outcome = guard->acquire();
        if (outcome == SingleInstanceGuard::Outcome::Activated)
            return 0;
        if (outcome == SingleInstanceGuard::Outcome::Windowless) {
            std::fprintf(stderr, "OV: %s\n", HostLaunch::kWindowlessMessage);
            return 1;
        }
        if (outcome == SingleInstanceGuard::Outcome::NoAnswer) {
            std::fprintf(stderr, "OV: %s\n", HostLaunch::kGuardMessage);
            return 0;
        }
    }

    int code = 0;
    const auto options = HeadlessHost::parse(QCoreApplication::arguments(), code);
    if (!options)
        return code;
    prepareTls();
    try {
        WindowedHost host(*options);
        return host.exec(guard.get());
    } catch (...) {
        UncaughtErrors::report(std::current_exception());
        std::fprintf(stderr, "orvane: %s\n", describeException(std::current_exception()).c_str());
        return 1;
    }
}
