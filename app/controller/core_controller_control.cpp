/*
 * Passes the controller's requests on to the core controller, mostly one call for one call, and
 * hands its answers back unchanged. Two requests do more: reading a profile's configuration first
 * turns the profile id into a stored file and has the core read a plain copy of it, and a setup
 * turns the text that stands for a missing answer into an empty optional. Nothing is caught here,
 * so an exception from a core call travels through the returned task to whoever awaits it.
 */
#include "core_controller_control.h"

#include "common/app_path.h"
#include "core/core_controller.h"
#include "core/core_handler_interface.h"
#include "profile/profile_storage.h"

// Tasks are built in statements of their own before they are awaited (g++ 12 and temporaries
// inside co_await).

bool CoreControllerControl::isCompleted() const
{
    return m_controller.isCompleted();
}

QCoro::Task<std::string> CoreControllerControl::preload()
{
    auto task = m_controller.preload();
    co_return co_await std::move(task);
}

QCoro::Task<void> CoreControllerControl::shutdown(bool waitForSocketClose)
{
    auto task = m_controller.shutdown(waitForSocketClose);
    co_await std::move(task);
}

QCoro::Task<void> CoreControllerControl::destroy()
{
    auto task = m_controller.destroy();
    co_await std::move(task);
}

void CoreControllerControl::killStartedCores()
{
    m_controller.killStartedCores();
}

QCoro::Task<bool> CoreControllerControl::getIsInit()
{
    auto task = m_controller.isInit();
    co_return co_await std::move(task);
}

QCoro::Task<bool> CoreControllerControl::init(std::int64_t version)
{
    // The core's init copies the missing geodata files first.
    auto task = m_controller.init(version);
    co_return co_await std::move(task);
}

// The id becomes the name the path is looked up by: profile 42 is asked for as "42". The stored
// path then goes to ProfileStorage, which calls the reader below with the path of the plain copy.
QCoro::Task<Json> CoreControllerControl::getConfig(std::int64_t profileId)
{
    // The core reads plain files only: it gets a short-lived plain copy of the stored profile.
    const QString stored = co_await appPath().getProfilePath(QString::number(profileId));
    // A named function object lives in this coroutine's frame until the await below has ended,
    // which a temporary inside co_await would not reliably do here. It captures this, so the
    // object has to outlive the read.
    std::function<QCoro::Task<Json>(QString)> read = [this](QString plain) {
        return m_controller.getConfigOfPlainFile(plain);
    };
    co_return co_await ProfileStorage::withTemporaryPlainProfile<Json>(stored, read);
}

// The missing answer is recognised by comparing the whole text with the one the handler interface
// gives for this same action, so both sides must keep using the same action method.
QCoro::Task<std::optional<std::string>> CoreControllerControl::setupConfig(SetupParams params, PreloadInvoke preloadInvoke)
{
    auto task = m_controller.setupConfig(std::move(params), std::move(preloadInvoke));
    std::string answer = co_await std::move(task);
    // A core that never answered has accepted nothing; the controller tells that apart from a
    // refusal.
    if (answer == CoreHandlerInterface::noAnswerText(ActionMethod::setupConfig))
        co_return std::nullopt;
    // All other texts pass as they came, an empty one included; callers therefore have three
    // outcomes to handle: nothing, empty and non-empty.
    co_return answer;
}

QCoro::Task<std::string> CoreControllerControl::updateConfig(UpdateParams params)
{
    auto task = m_controller.updateConfig(std::move(params));
    co_return co_await std::move(task);
}

QCoro::Task<void> CoreControllerControl::resetTraffic()
{
    // Nothing is awaited here; the co_return below is what makes this function a coroutine and
    // gives the caller a finished task.
    m_controller.resetTraffic();
    co_return;
}

QCoro::Task<Traffic> CoreControllerControl::getTraffic(bool onlyStatisticsProxy)
{
    auto task = m_controller.getTraffic(onlyStatisticsProxy);
    co_return co_await std::move(task);
}

QCoro::Task<Traffic> CoreControllerControl::getTotalTraffic(bool onlyStatisticsProxy)
{
    auto task = m_controller.getTotalTraffic(onlyStatisticsProxy);
    co_return co_await std::move(task);
}

// ----- groups and proxies
QCoro::Task<std::vector<Group>> CoreControllerControl::getProxiesGroups(std::string defaultTestUrl, DelayMap delayMap,
                                                                        SelectedMap selectedMap,
                                                                        ProxiesSortType sortType)
{
    // The arguments are this call's own copies, so they are moved on instead of being copied a
    // second time.
    auto task = m_controller.getProxiesGroups(std::move(defaultTestUrl), std::move(delayMap), std::move(selectedMap),
                                              sortType);
    co_return co_await std::move(task);
}

QCoro::Task<std::string> CoreControllerControl::changeProxy(ChangeProxyParams params)
{
    auto task = m_controller.changeProxy(std::move(params));
    co_return co_await std::move(task);
}

void CoreControllerControl::closeConnections() { m_controller.closeConnections(); }
void CoreControllerControl::resetConnections() { m_controller.resetConnections(); }

QCoro::Task<std::vector<ExternalProvider>> CoreControllerControl::getExternalProviders()
{
    auto task = m_controller.getExternalProviders();
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<ExternalProvider>> CoreControllerControl::getExternalProvider(std::string name)
{
    auto task = m_controller.getExternalProvider(std::move(name));
    co_return co_await std::move(task);
}

QCoro::Task<std::string> CoreControllerControl::updateExternalProvider(std::string name)
{
    auto task = m_controller.updateExternalProvider(std::move(name));
    co_return co_await std::move(task);
}

QCoro::Task<std::string> CoreControllerControl::validateConfigWithData(std::string text)
{
    // Not a coroutine: the core controller's task itself is returned, and the text is moved into
    // that call.
    return m_controller.validateConfigWithData(std::move(text));
}

QCoro::Task<Delay> CoreControllerControl::getDelay(std::string testUrl, std::string proxyName)
{
    return m_controller.getDelay(std::move(testUrl), std::move(proxyName));
}
