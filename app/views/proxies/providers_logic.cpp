/*
 * Keeps a copy of the provider list for the page and runs updates and uploads on it. A change of
 * the list or of an updating flag emits providersChanged, after which the page reads the rows
 * again through listOf(). The invokable methods start coroutines and return at once. Updates go
 * through the controller's proxy groups, while uploads use the functions in m_deps for the picker,
 * the folder and the core. Each of the three runs asks for a debounced group refresh once its work
 * has ended.
 */
#include "views/proxies/providers_logic.h"

#include <QFile>

#include "common/app_error.h"
#include "common/app_path.h"
#include "common/completer.h"
#include "common/date_time_extension.h"
#include "common/private_files.h"
#include "controller/app_controller.h"
#include "core/core_client.h"
#include "l10n/app_localizations.h"
#include "providers/app_state_providers.h"
#include "providers/family_providers.h"
#include "views/proxies/provider_file.h"

ProvidersLogic::ProvidersLogic(state::ProviderContainer &container, AppController &controller,
                               Dependencies dependencies, QObject *parent)
    : QObject(parent), m_container(container), m_controller(controller), m_deps(std::move(dependencies))
{
    m_providersSubscription = m_container.listen(providersProvider, [this](const std::vector<ExternalProvider> &providers) {
        // The copy is what listOf() and find() read. The flags are watched before the signal goes
        // out, so they match the new list.
        m_providers = providers;
        watchUpdatingFlags();
        emit providersChanged();
    }, true);
}

// A running upload holds its own share of this flag and can read it after the object is gone.
ProvidersLogic::~ProvidersLogic()
{
    *m_alive = false;
}

// Drops the subscriptions of the previous list first. A flag change re-emits the list signal
// because "updating" is a field of the rows.
void ProvidersLogic::watchUpdatingFlags()
{
    m_flagSubscriptions.clear();
    for (const auto &provider : m_providers)
        m_flagSubscriptions.push_back(m_container.listen(isUpdatingProvider(provider.updatingKey()),
                                                         [this](const bool &) { emit providersChanged(); }));
}

QVariantList ProvidersLogic::listOf(const std::string &type) const
{
    QVariantList list;
    for (const auto &provider : m_providers) {
        if (provider.type != type)
            continue;
        QVariantMap item;
        item.insert(QStringLiteral("name"), QString::fromStdString(provider.name));
        // The age line only for a provider updated at some time; the count only beside it.
        QString line;
        // An update time at the epoch, 0 ms, counts as never updated and leaves the detail line
        // empty.
        if (provider.updateAt.isValid() && provider.updateAt.toMSecsSinceEpoch() > 0) {
            line = QString::fromStdString(DateTimeExtension::lastUpdateTimeDesc(provider.updateAt));
            if (provider.count != 0)
                line += QStringLiteral("  ·  ") + QString::number(provider.count) +
                        QString::fromStdString(appLocalizations().entries());
        }
        item.insert(QStringLiteral("detail"), line);
        item.insert(QStringLiteral("http"), provider.vehicleType == "HTTP");
        item.insert(QStringLiteral("updating"), m_container.read(isUpdatingProvider(provider.updatingKey())));
        // The key is absent from the row when the provider has no subscription info, so a reader
        // must allow for that.
        if (provider.subscriptionInfo) {
            const auto &info = *provider.subscriptionInfo;
            item.insert(QStringLiteral("subscriptionInfo"),
                        QVariantMap{{QStringLiteral("upload"), qint64(info.upload)},
                                    {QStringLiteral("download"), qint64(info.download)},
                                    {QStringLiteral("total"), qint64(info.total)},
                                    {QStringLiteral("expire"), qint64(info.expire)}});
        }
        list.push_back(item);
    }
    return list;
}

// Returns a copy, which stays valid when a later change replaces m_providers.
std::optional<ExternalProvider> ProvidersLogic::find(const std::string &name) const
{
    for (const auto &provider : m_providers)
        if (provider.name == name)
            return provider;
    return std::nullopt;
}

void ProvidersLogic::updateProvider(const QString &name)
{
    // A QCoro task starts when called, and dropping its handle doesn't cancel it.
    auto run = runUpdate(name.toStdString());
    Q_UNUSED(run);
}

void ProvidersLogic::updateAll()
{
    auto run = runUpdateAll();
    Q_UNUSED(run);
}

void ProvidersLogic::upload(const QString &name)
{
    auto run = runUpload(name.toStdString());
    Q_UNUSED(run);
}

QCoro::Task<void> ProvidersLogic::runUpdate(std::string name)
{
    const auto provider = find(name);
    if (!provider || provider->vehicleType != "HTTP")
        co_return;
    AppController &controller = m_controller;
    // The update works on copies and on the controller, so it needs neither the list nor this
    // object while it waits.
    const ExternalProvider target = *provider;
    std::function<QCoro::Task<void>()> update = [&controller, target]() -> QCoro::Task<void> {
        auto updating = controller.proxyGroups().updateProvider(target);
        const std::string error = co_await updating;
        // updateProvider() reports failure as text; throwing it lets safeRunVoid() handle it like
        // other errors.
        if (!error.empty())
            throw AppError(error);
    };
    auto run = controller.safeRunVoid(std::move(update), false);
    co_await run;
    controller.proxyGroups().updateGroupsDebounce();
}

QCoro::Task<void> ProvidersLogic::runUpdateAll()
{
    // A snapshot, because m_providers can be replaced while the updates start and run.
    const std::vector<ExternalProvider> providers = m_providers;
    auto messages = std::make_shared<std::vector<UpdatingMessage>>();
    // Holds the full count before the first task starts. With three providers it goes 3, 2, 1, 0,
    // and only the last to finish completes allDone, even if some finish at once.
    auto remaining = std::make_shared<std::size_t>(providers.size());
    auto allDone = std::make_shared<Completer<void>>();
    // With no tasks nobody would count down, and the wait below would never end.
    if (providers.empty())
        allDone->complete();
    AppController &controller = m_controller;
    std::vector<QCoro::Task<void>> running;
    for (const auto &provider : providers) {
        // The lambda captures nothing and takes its state as parameters: those are copied into the
        // coroutine frame, while captures would die with the temporary lambda at the end of this
        // statement.
        running.push_back([](AppController &c, ExternalProvider p, std::shared_ptr<std::vector<UpdatingMessage>> out,
                             std::shared_ptr<std::size_t> left, std::shared_ptr<Completer<void>> done) -> QCoro::Task<void> {
            std::string error;
            try {
                auto update = c.proxyGroups().updateProvider(p);
                error = co_await update;
            } catch (...) {
                // An exception becomes a message too, so the countdown below is still reached and
                // the other updates aren't held up.
                error = describeException(std::current_exception());
            }
            if (!error.empty())
                out->push_back(UpdatingMessage{p.name, error});
            if (--*left == 0)
                done->complete();
        }(controller, provider, messages, remaining, allDone));
    }
    auto all = allDone->future();
    co_await all;
    controller.proxyGroups().updateGroupsDebounce();
    // The messages are in order of completion, not list order; with no failures no dialog is
    // shown.
    if (!messages->empty() && m_deps.showResults)
        m_deps.showResults(*messages);
}

QCoro::Task<void> ProvidersLogic::runUpload(std::string name)
{
    std::function<QCoro::Task<void>()> upload = [this, name]() { return uploadChecked(name); };
    auto run = m_controller.safeRunVoid(std::move(upload), true);
    co_await run;
    m_controller.proxyGroups().updateGroupsDebounce();
}

QCoro::Task<void> ProvidersLogic::uploadChecked(std::string name)
{
    // A local share of the flag, so the check after the picker doesn't have to touch this object.
    auto alive = m_alive;
    auto picking = m_deps.pickFile();
    const auto picked = co_await picking;
    // An empty file is treated like a cancelled pick: it ends quietly, without an error.
    if (!*alive || !picked || picked->bytes.isEmpty())
        co_return;
    // Looked up only after the picker closes, since the list may have changed while it was open.
    const auto provider = find(name);
    if (!provider || !provider->path || provider->path->empty())
        co_return;
    auto folderTask = m_deps.providersFolder();
    const QString folder = co_await folderTask;
    const auto file = ProviderFile::resolveInside(folder, QString::fromStdString(*provider->path));
    // An empty folder, as when there is no current profile, is refused by resolveInside() and ends
    // here too.
    if (!file)
        throw AppError("The provider's file lies outside the profile's providers folder; nothing was written");
    QString content = QString::fromUtf8(picked->bytes);
    // Invalid bytes decode to a replacement character and don't survive the round trip: the single
    // byte FF comes back as EF BF BD.
    if (content.toUtf8() != picked->bytes)
        throw AppError("The file is not valid UTF-8 text");
    auto check = m_deps.sideLoad(picked->bytes.toStdString(), name);
    const std::string error = co_await check;
    if (!error.empty())
        throw AppError(error);
    PrivateFiles::replaceFile(*file, picked->bytes);
    // Accepted content is already written at this point; only the read-back is skipped when the
    // object is gone.
    if (!*alive)
        co_return;
    auto reading = m_deps.readBack(name);
    const auto updated = co_await reading;
    m_controller.proxyGroups().setProvider(updated);
}

ProvidersLogic::Dependencies ProvidersLogic::applicationDependencies(
    AppController &controller, CoreClient *core, std::function<void(std::vector<UpdatingMessage>)> showResults)
{
    Dependencies deps;
    // Not a coroutine itself: it throws at the call, or hands on the client's task. Both reach
    // uploadChecked(), which makes the call.
    deps.sideLoad = [core](std::string content, std::string providerName) -> QCoro::Task<std::string> {
        if (!core)
            throw AppError("The core is not running");
        return core->sideLoadExternalProvider(std::move(content), std::move(providerName));
    };
    deps.readBack = [core](std::string name) -> QCoro::Task<std::optional<ExternalProvider>> {
        if (!core)
            throw AppError("The core is not running");
        return core->getExternalProvider(std::move(name));
    };
    deps.pickFile = []() -> QCoro::Task<std::optional<PickedFile>> {
        Picker *p = picker();
        if (!p)
            co_return std::nullopt;
        auto picking = p->pickerFile();
        co_return co_await picking;
    };
    deps.providersFolder = [controller = &controller]() -> QCoro::Task<QString> {
        // Read before the wait, so a profile switch meanwhile doesn't change the folder. With root
        // "/data" and id 7 the result is "/data/providers/7".
        const auto id = controller->currentProfileId();
        if (!id)
            co_return QString();
        // Where the kernel configuration places the profile's provider files.
        auto rootTask = controller->paths().profileStoreRootPath();
        const QString root = co_await rootTask;
        co_return root + QStringLiteral("/providers/") + QString::number(*id);
    };
    deps.showResults = std::move(showResults);
    return deps;
}
