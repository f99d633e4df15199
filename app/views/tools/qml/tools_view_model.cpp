/*
 * Backs the "Mine" page: it turns account, plan, balance and version data into QML properties and
 * carries out the actions of the page's rows. Services come in through the constructor or, for an
 * instance made by QML, in classBegin; both routes end in use and useContainer. After that, start
 * launches the two loads, which store their results in members and emit the matching change
 * signal. Coroutines that touch the page after a wait hold it in a QPointer, since the page can be
 * destroyed meanwhile.
 */
#include "tools_view_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include "cloud/cloud_links.h"
#include "cloud/cloud_request.h"
#include "cloud/cloud_version_update.h"
#include "remote_config/cloud_version_storage.h"
#include "cloud/login_state.h"
#include "cloud/vip_state.h"
#include "common/app_error.h"
#include "common/app_path.h"
#include "common/common_print.h"
#include "common/operator_settings.h"
#include "common/preference_file_store.h"
#include "common/preferences.h"
#include "common/reported_job.h"
#include "controller/app_controller.h"
#include "controller/package_info.h"
#include "l10n/app_localizations.h"
#include "plugins/windows_facade.h"
#include "screen_services/screen_services.h"
#include "state/provider_container.h"
#include "views/tools/tools_texts.h"

namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// The row actions that wait hand over their coroutine as a callable. A coroutine lambda reads its
// captures from the closure object, so the job is moved along rather than referenced: this
// function's own copy ends long before the coroutine does.
template<typename F>
QCoro::Task<void> runJob(ToolsViewModel *owner, QString name, F job)
{
    return runReportedJob(QPointer<ToolsViewModel>(owner), std::move(name), std::move(job), "Tools");
}

// The caller does not await this task, so an exception has to be turned into a log line here or it
// would go unnoticed. The client is held by reference and must outlive the request.
QCoro::Task<void> refreshBaseUrlInBackground(CloudRequest &cloud)
{
    std::string failure;
    try {
        co_await cloud.refreshBaseUrl();
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    if (!failure.empty())
        commonPrint().log("Remote configuration refresh failed: " + failure);
}

} // namespace

ToolsViewModel::ToolsViewModel(QObject *parent) : ToolsViewModel(nullptr, {}, nullptr, nullptr, nullptr, nullptr, parent) {}

ToolsViewModel::ToolsViewModel(state::ProviderContainer *container, Hooks hooks, LoginState *loginState,
                               CloudToast *toast, CloudVersionStorage *versionStorage, CloudRequest *cloud,
                               QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks))
{
    use(loginState, toast, versionStorage, cloud);
    // Asked at once when the load starts; the client is the one in use then.
    if (!m_hooks.loadBalance)
        m_hooks.loadBalance = [this] { return screenCloud(m_cloud).getUserBalance(); };
    // The default captures nothing, so it stays usable after the page is gone; a version hook
    // passed in by the caller is kept.
    if (!m_hooks.loadVersion) {
        m_hooks.loadVersion = []() -> QCoro::Task<std::string> {
            const PackageInfo info = co_await loadPackageInfo();
            co_return info.version;
        };
    }
    useContainer(container);
}

ToolsViewModel::~ToolsViewModel() = default;

// QML calls this after construction and before it sets properties, so signedIn, declared CONSTANT
// and therefore without a change signal, has its final value before bindings read it.
void ToolsViewModel::classBegin()
{
    const ScreenServices services = ScreenServices::of(this);
    useContainer(services.container);
    use(services.loginState, services.cloudToast, services.cloudVersionStorage, services.cloudRequest);
}

// The pointers are only borrowed, never deleted here, and each may be null.
void ToolsViewModel::use(LoginState *loginState, CloudToast *toast, CloudVersionStorage *versionStorage,
                         CloudRequest *cloud)
{
    m_loginState = loginState;
    m_toast = toast;
    m_versionStorage = versionStorage;
    m_cloud = cloud;
    // Signing out replaces the whole home page, so the flag is read once.
    m_signedIn = m_loginState && m_loginState->value();
}

// The listener ignores the delivered model: the getters read the provider again each time, so
// announcing accountChanged is enough to refresh e-mail, expiry and plan together.
void ToolsViewModel::useContainer(state::ProviderContainer *container)
{
    m_container = container;
    if (m_container)
        m_vip = m_container->listen(vipProvider, [this](const VipModel &) { emit accountChanged(); });
}

// The plan's e-mail wins; the stored sign-in is asked only while that one is empty. With neither
// source the result is an empty string.
QString ToolsViewModel::email() const
{
    std::string text;
    if (state::ProviderContainer *c = m_container)
        text = c->read(vipProvider).email;
    // Before the plan's first load the stored sign-in names the account.
    if (text.empty() && m_loginState)
        text = m_loginState->accountEmail();
    return qs(text);
}

// Masking happens on each read, so toggling needs no second stored text.
QString ToolsViewModel::shownEmail() const
{
    const QString full = email();
    return m_showFullEmail ? full : qs(ToolsTexts::maskEmail(full.toStdString()));
}

QString ToolsViewModel::expiryText() const
{
    state::ProviderContainer *c = m_container;
    return c ? qs(c->read(vipProvider).expiryText) : QString();
}

QString ToolsViewModel::planName() const
{
    state::ProviderContainer *c = m_container;
    return c ? qs(c->read(vipProvider).planName) : QString();
}

QVariantList ToolsViewModel::versionParts() const
{
    // Indexed by the numeric value of VersionPart::Style, so the order must match that enum:
    // latest is 2 and picks "latest". A new enumerator needs an entry here, or the lookup reads
    // past the end.
    static const char *const styles[] = {"plain", "current", "latest", "outdated"};
    QVariantList list;
    for (const auto &part : ToolsTexts::versionLine(m_localVersion.toStdString(), m_latestVersion.toStdString())) {
        QVariantMap entry;
        entry.insert(QStringLiteral("text"), qs(part.text));
        entry.insert(QStringLiteral("style"), QString::fromLatin1(styles[int(part.style)]));
        list.push_back(entry);
    }
    return list;
}

// Later calls do nothing, so the page may call this each time it appears. The version line loads
// for signed-out users too, while loadBalance turns them away itself.
void ToolsViewModel::start()
{
    if (m_started)
        return;
    m_started = true;
    loadVersionInfo();
    loadBalance();
}

// Both showFullEmail and shownEmail use accountChanged as their notifier, so one signal updates
// the two.
void ToolsViewModel::toggleEmail()
{
    m_showFullEmail = !m_showFullEmail;
    emit accountChanged();
}

void ToolsViewModel::loadBalance()
{
    if (!m_signedIn || m_balanceLoading)
        return;
    // Set before the signal and the request: a slot that reads the state sees it loading, and a
    // loadBalance call made from that slot returns early.
    m_balanceLoading = true;
    emit balanceChanged();
    runBalance();
}

// Waits for the balance hook and publishes the outcome. The exception is kept as text so that
// success and failure share the same ending, which clears the loading flag.
QCoro::Task<void> ToolsViewModel::runBalance()
{
    QPointer<ToolsViewModel> self(this);
    // The copy lives in the coroutine frame, so the callable survives the wait even if the page
    // and its m_hooks do not.
    auto load = m_hooks.loadBalance;
    std::optional<double> value;
    std::string failure;
    try {
        value = co_await load();
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // No member may be touched before this check, as the page can be gone after the wait.
    if (!self)
        co_return;
    if (!failure.empty())
        commonPrint().log("load user balance failed: " + failure);
    // On failure the earlier text stays ("0.00" if none ever arrived) and m_balanceLoaded is left
    // as it was, so after a failed first load balanceDue asks for another try. A value of 1234
    // becomes "12.34".
    if (value) {
        m_balanceText = qs(ToolsTexts::formatBalance(*value));
        m_balanceLoaded = true;
    }
    // Cleared before the signals, so a slot calling balanceDue or loadBalance is not held back by
    // the request that just ended.
    m_balanceLoading = false;
    emit balanceChanged();
    emit finished(QStringLiteral("balance"));
}

// Gets the local version from the hook and the latest one from the remote configuration already in
// storage; no request is made for the latter here.
QCoro::Task<void> ToolsViewModel::loadVersionInfo()
{
    QPointer<ToolsViewModel> self(this);
    auto load = m_hooks.loadVersion;
    // Read after the wait, when the page may be gone; the storage outlives it.
    const CloudVersionStorage *storage = m_versionStorage;
    std::string local = "-";
    try {
        local = ToolsTexts::versionOf(co_await load());
    } catch (...) {
        // A failed lookup is not logged; the page shows the same "-" as for an unknown version.
        local = "-";
    }
    // Stays empty without a storage or without data in it, which versionOf turns into "-".
    std::optional<std::string> remote;
    if (const auto *data = storage ? storage->data() : nullptr)
        remote = data->version;
    if (!self)
        co_return;
    // Both texts are set before the single signal, so versionParts never compares a new version
    // with a stale one.
    m_localVersion = qs(local);
    m_latestVersion = qs(ToolsTexts::versionOf(remote));
    emit versionChanged();
}

QString ToolsViewModel::localeText(const QVariant &locale) const
{
    // QML's undefined and null arrive as an invalid or null variant and mean that no language was
    // chosen.
    if (!locale.isValid() || locale.isNull())
        return qs(ToolsTexts::localeText(std::nullopt));
    return qs(ToolsTexts::localeText(locale.toString().toStdString()));
}

QVariantList ToolsViewModel::localeOptions() const
{
    // The four codes must match knownLocales in ToolsTexts::localeText; a code missing there would
    // show as its raw text.
    return {QString(), QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("ru"),
            QStringLiteral("zh_CN")};
}

// Picks the address while the page is alive and leaves the opening to a job, which works on its
// own copies of the text and the toast.
void ToolsViewModel::openOfficialSite()
{
    std::string address;
    if (const auto *data = m_versionStorage ? m_versionStorage->data() : nullptr; data && data->img_url)
        address = QString::fromStdString(*data->img_url).trimmed().toStdString();
    // Trimming came first, so a configured address of blanks only also falls back to the operator
    // setting.
    if (address.empty())
        address = operatorSettings().string("officialWebsiteUrl");
    QPointer<ToolsViewModel> self(this);
    const QString text = qs(address);
    const CloudToastRef toast = m_toast;
    runJob(this, QStringLiteral("officialSite"), [self, toast, text]() -> QCoro::Task<void> {
        // Strict mode rejects a malformed address instead of repairing it. An invalid or empty one
        // skips the opening attempt and goes straight to the failure dialog.
        const QUrl url(text, QUrl::StrictMode);
        bool opened = false;
        if (url.isValid())
            opened = co_await cloudTryOpenUrl(url);
        // The dialog needs the page, so a failure after the page has closed shows nothing.
        if (!opened && self)
            co_await cloudShowOpenUrlFailedDialog(self, toast, text);
    });
}

void ToolsViewModel::openTelegramChannel()
{
    QPointer<ToolsViewModel> self(this);
    const CloudToastRef toast = m_toast;
    const CloudVersionStorage *storage = m_versionStorage;
    runJob(this, QStringLiteral("telegram"), [self, toast, storage]() -> QCoro::Task<void> {
        if (self)
            co_await openCloudTelegramChannel(self, toast, storage);
    });
}

void ToolsViewModel::checkUpdate()
{
    // Fetches the remote version again and opens the download page (on the shell's navigator).
    CloudRequest *cloud = m_cloud;
    // The job captures these two pointers and not the page, so it can finish after the page
    // closes; both objects must outlive it.
    CloudVersionStorage *storage = m_versionStorage;
    runJob(this, QStringLiteral("checkUpdate"),
           [cloud, storage]() -> QCoro::Task<void> { co_await CloudVersionUpdate::checkFromUser(cloud, storage); });
}

// Removes the stored preference, the remote configuration and the cached base URL in that order,
// then starts a new fetch. An exception on the way ends the job early, so the closing message
// appears only when every clearing step went through.
void ToolsViewModel::clearRemoteCache()
{
    QPointer<ToolsViewModel> self(this);
    CloudRequest *cloud = m_cloud;
    CloudVersionStorage *storage = m_versionStorage;
    runJob(this, QStringLiteral("clearRemoteCache"), [self, cloud, storage]() -> QCoro::Task<void> {
        // The other caches are still cleared when no preference store is available.
        if (auto store = co_await preferences().getInstance())
            store->remove("dashboard_intranet_ip_visible_v1");
        if (storage)
            storage->clear();
        CloudRequest &client = screenCloud(cloud);
        // Awaited before the refresh starts, so that the clearing cannot overlap it and drop a
        // newly fetched address.
        co_await client.clearBaseUrlCache();
        // Runs on in the background, not tied to the page.
        refreshBaseUrlInBackground(client);
        if (self)
            emit self->snackBar(qs(appLocalizations().cloudClearRemoteCacheDone()));
    });
}

void ToolsViewModel::logout()
{
    // The callback is looked up while the page exists and kept in the closure, because signing out
    // replaces the home page during the job. An empty callback makes this a no-op.
    runJob(this, QStringLiteral("logout"), [logout = ScreenServices::of(this).logout]() -> QCoro::Task<void> {
        if (logout)
            co_await logout();
    });
}

// Runs directly in the slot, without a job, and does nothing if either the facade or the
// controller is absent.
void ToolsViewModel::runLoopback()
{
    WindowsFacade *facade = windowsFacade();
    AppController *controller = ScreenServices::of(this).controller;
    if (!facade || !controller)
        return;
    // An executable that cannot be resolved must not end the process from inside a slot.
    try {
        const QString folder = QFileInfo(controller->paths().safeResolvedExecutable()).absolutePath();
        const QString tool = QDir(folder).filePath(QStringLiteral("EnableLoopback.exe"));
        // The quotes keep a folder with spaces, such as C:\Program Files\App, together as one
        // path.
        facade->runas("\"" + QDir::toNativeSeparators(tool).toStdString() + "\"", "");
    } catch (...) {
        commonPrint().log("Loopback tool not started: " + describeException(std::current_exception()));
    }
}
