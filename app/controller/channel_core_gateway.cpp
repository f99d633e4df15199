/*
 * Carries the application's core requests to m_controller and hands the answers back as QCoro
 * tasks. Nearly all calls pass straight through, with arguments moved in and results returned
 * unchanged. Two do more: reading a profile's config goes through a temporary plain copy found
 * with m_paths, and a setup's answer is checked for the text that stands for no answer. The
 * gateway itself keeps no record of earlier calls, so their order is up to the caller.
 */
#include "channel_core_gateway.h"

#include "common/app_path.h"
#include "core/core_client.h"
#include "core/core_calls.h"
#include "profile/profile_storage.h"

// Tasks are built in statements of their own before they are awaited (g++ 12 and temporaries
// inside co_await).

bool ChannelCoreGateway::isCompleted() const
{
    return m_controller.isCompleted();
}

QCoro::Task<std::string> ChannelCoreGateway::preload()
{
    auto task = m_controller.preload();
    co_return co_await std::move(task);
}

QCoro::Task<void> ChannelCoreGateway::shutdown(bool waitForSocketClose)
{
    // The crash handler passes false here, as the core has already gone.
    auto task = m_controller.shutdown(waitForSocketClose);
    co_await std::move(task);
}

QCoro::Task<void> ChannelCoreGateway::destroy()
{
    auto task = m_controller.destroy();
    co_await std::move(task);
}

void ChannelCoreGateway::killStartedCores()
{
    // The exit sequence calls this after destroy() has ended, or from its time limit while
    // destroy() is still pending, so it must not rely on destroy() having finished.
    m_controller.killStartedCores();
}

QCoro::Task<bool> ChannelCoreGateway::getIsInit()
{
    auto task = m_controller.isInit();
    co_return co_await std::move(task);
}

QCoro::Task<bool> ChannelCoreGateway::init(std::int64_t version)
{
    // The core's init copies the missing geodata files first.
    auto task = m_controller.init(version);
    co_return co_await std::move(task);
}

QCoro::Task<Json> ChannelCoreGateway::getConfig(std::int64_t profileId)
{
    // The core reads plain files only: it gets a short-lived plain copy of the stored profile.
    const QString stored = co_await m_paths.getProfilePath(QString::number(profileId));
    // A plain function returning the controller's task, not a coroutine. It stays in this
    // coroutine's frame until the await below ends, so the callback outlives the read.
    std::function<QCoro::Task<Json>(QString)> read = [this](QString plain) {
        return m_controller.getConfigOfPlainFile(plain);
    };
    co_return co_await ProfileStorage::withTemporaryPlainProfile<Json>(stored, read);
}

QCoro::Task<std::optional<std::string>> ChannelCoreGateway::setupConfig(SetupParams params, PreloadInvoke preloadInvoke)
{
    // The callback travels with the parameters; AppController uses it to start listening as part
    // of the first setup.
    auto task = m_controller.setupConfig(std::move(params), std::move(preloadInvoke));
    std::string answer = co_await std::move(task);
    // A core that never answered has accepted nothing; the controller tells that apart from a
    // refusal.
    if (answer == CoreCalls::noAnswerText(ActionMethod::setupConfig))
        co_return std::nullopt;
    // Any other text, an empty one included, is passed on as the core's answer, so callers must
    // keep an empty string apart from nullopt. The check above compares whole strings: the
    // controller has to return exactly what noAnswerText() builds for setupConfig.
    co_return answer;
}

QCoro::Task<std::string> ChannelCoreGateway::updateConfig(UpdateParams params)
{
    // No text is singled out here, unlike in setupConfig(): AppController::updateConfig() throws
    // on whatever is not empty.
    auto task = m_controller.updateConfig(std::move(params));
    co_return co_await std::move(task);
}

QCoro::Task<void> ChannelCoreGateway::resetTraffic()
{
    // The request is made before the task is returned, and that task is already finished, so a
    // caller may drop it without losing the reset.
    m_controller.resetTraffic();
    co_return;
}

QCoro::Task<Traffic> ChannelCoreGateway::getTraffic(bool onlyStatisticsProxy)
{
    auto task = m_controller.getTraffic(onlyStatisticsProxy);
    co_return co_await std::move(task);
}

QCoro::Task<Traffic> ChannelCoreGateway::getTotalTraffic(bool onlyStatisticsProxy)
{
    auto task = m_controller.getTotalTraffic(onlyStatisticsProxy);
    co_return co_await std::move(task);
}

// ----- groups and proxies
QCoro::Task<std::vector<Group>> ChannelCoreGateway::getProxiesGroups(std::string defaultTestUrl, DelayMap delayMap,
                                                                        SelectedMap selectedMap,
                                                                        ProxiesSortType sortType)
{
    // The parameters belong to this coroutine's frame, so moving them on takes nothing from the
    // caller.
    auto task = m_controller.getProxiesGroups(std::move(defaultTestUrl), std::move(delayMap), std::move(selectedMap),
                                              sortType);
    co_return co_await std::move(task);
}

QCoro::Task<std::string> ChannelCoreGateway::changeProxy(ChangeProxyParams params)
{
    auto task = m_controller.changeProxy(std::move(params));
    co_return co_await std::move(task);
}

// These two return no task: a caller cannot wait for the connections to be gone.
void ChannelCoreGateway::closeConnections() { m_controller.closeConnections(); }
void ChannelCoreGateway::resetConnections() { m_controller.resetConnections(); }

QCoro::Task<std::vector<ExternalProvider>> ChannelCoreGateway::getExternalProviders()
{
    auto task = m_controller.getExternalProviders();
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<ExternalProvider>> ChannelCoreGateway::getExternalProvider(std::string name)
{
    // An empty optional from the controller is passed on as it is, so callers must check before
    // using the provider.
    auto task = m_controller.getExternalProvider(std::move(name));
    co_return co_await std::move(task);
}

QCoro::Task<std::string> ChannelCoreGateway::updateExternalProvider(std::string name)
{
    auto task = m_controller.updateExternalProvider(std::move(name));
    co_return co_await std::move(task);
}

QCoro::Task<std::string> ChannelCoreGateway::validateConfigWithData(std::string text)
{
    // Without co_await this is an ordinary function handing over the controller's own task. Adding
    // one would make it a coroutine, and the return would have to become co_return.
    return m_controller.validateConfigWithData(std::move(text));
}

QCoro::Task<Delay> ChannelCoreGateway::getDelay(std::string testUrl, std::string proxyName)
{
    // Handed over the same way: no coroutine frame of the gateway's own stands between the caller
    // and the measurement.
    return m_controller.getDelay(std::move(testUrl), std::move(proxyName));
}
