/*
 * Resolves which ScreenServices a screen object gets and copes with members left empty. of() first
 * consults a process-wide source, set by install() or installSource(), and otherwise goes from the
 * object to its QML engine and to the source that attach() hung on it as a named child. Either
 * source is a function called at look-up time. ask(), tell() and version() work with an unset
 * member, while startDebouncer() and screenCloud() throw AppError.
 */
#include "screen_services.h"

#include <QQmlEngine>

#include "common/app_error.h"
#include "common/debouncer.h"
#include "controller/global_state.h"
#include "controller/package_info.h"

namespace {

std::function<ScreenServices()> &installed()
{
    static std::function<ScreenServices()> source;
    return source;
}

// An engine's services, a child of the engine: they go with it.
class AttachedServices : public QObject
{
public:
    static constexpr const char *kName = "orvaneScreenServices";

    AttachedServices(QQmlEngine &engine, std::function<ScreenServices()> source)
        : QObject(&engine), m_source(std::move(source))
    {
        setObjectName(QString::fromLatin1(kName));
    }

    ScreenServices services() const { return m_source ? m_source() : ScreenServices{}; }

private:
    std::function<ScreenServices()> m_source;
};

AttachedServices *attachedTo(const QObject *object)
{
    if (!object)
        return nullptr;
    const QQmlEngine *engine = qobject_cast<const QQmlEngine *>(object);
    if (!engine)
        engine = qmlEngine(object);
    if (!engine)
        return nullptr;
    // AttachedServices has no Q_OBJECT macro, so the child is searched by object name and then
    // checked with dynamic_cast; an object of another type under that name gives null.
    return dynamic_cast<AttachedServices *>(engine->findChild<QObject *>(QString::fromLatin1(AttachedServices::kName),
                                                                         Qt::FindDirectChildrenOnly));
}

QCoro::Task<std::optional<bool>> unanswered()
{
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<bool>> ScreenServices::ask(std::string title, std::string message) const
{
    if (!confirm)
        return unanswered();
    return confirm(std::move(title), std::move(message));
}

void ScreenServices::tell(const std::string &text) const
{
    if (notify)
        notify(text);
}

void ScreenServices::askThrough(GlobalState &global)
{
    GlobalState *target = &global;
    confirm = [target](std::string title, std::string message) -> QCoro::Task<std::optional<bool>> {
        // confirm takes the title first but showMessage takes the message first, hence the swapped
        // order.
        auto asking = target->showMessage(std::move(message), std::move(title));
        co_return co_await std::move(asking);
    };
    notify = [target](const std::string &text) { target->showNotifier(text); };
    showAllUpdatingMessagesDialog =
        [target](std::vector<UpdatingMessage> messages) -> QCoro::Task<std::optional<bool>> {
        auto shown = target->showAllUpdatingMessagesDialog(std::move(messages));
        co_return co_await std::move(shown);
    };
    openUrl = [target](std::string url) -> QCoro::Task<void> {
        auto opening = target->openUrl(std::move(url));
        co_await std::move(opening);
    };
}

std::string ScreenServices::version() const
{
    return packageInfo ? packageInfo->version : fallbackPackageInfo().version;
}

Debouncer &ScreenServices::startDebouncer() const
{
    if (!debouncer)
        throw AppError("The screens were given no debouncer");
    return *debouncer;
}

ScreenServices ScreenServices::of(const QObject *object)
{
    // An installed source wins over one attached to the engine, even when the services it returns
    // are not ready().
    if (installed())
        return installed()();
    const AttachedServices *attached = attachedTo(object);
    return attached ? attached->services() : ScreenServices{};
}

void ScreenServices::attach(QQmlEngine &engine, std::function<ScreenServices()> source)
{
    // The old child goes first, since findChild would otherwise meet two children of the same
    // name. On the first attach this deletes null, which does nothing.
    delete attachedTo(&engine);
    new AttachedServices(engine, std::move(source));
}

void ScreenServices::install(std::optional<ScreenServices> services)
{
    // The lambda keeps its own copy and returns it at every look-up, so later changes to the
    // caller's struct do not show.
    if (services)
        installed() = [services = std::move(*services)] { return services; };
    else
        installed() = nullptr;
}

void ScreenServices::installSource(std::function<ScreenServices()> source)
{
    installed() = std::move(source);
}

CloudRequest &screenCloud(CloudRequest *cloud)
{
    if (!cloud)
        throw AppError("The cloud client is not available");
    return *cloud;
}
