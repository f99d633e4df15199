// Settings the user flips: outbound mode, live kernel settings, quick switches, window visibility.
#include "app_controller.h"

#include "common/common_print.h"
#include "common/debouncer.h"
#include "common/scheduler.h"
#include "models/copy_with.h"
#include "plugins/window.h"

void AppController::fullSetup()
{
    // Until init() has called setInit(true), the request is dropped, not queued.
    if (!m_deps.stores.runState->isInit())
        return;
    m_deps.stores.runState->resetDelaysLogsAndRequests(kFullSetupListBound);
    // Forced, so needSetup() is not asked and the setup runs even when nothing changed. QCoro
    // tasks start at once, and dropping the handle does not cancel the work.
    auto apply = applyProfile(true);
    (void)apply;
}

void AppController::updateConfigDebounce()
{
    debouncer().call(FunctionTag::updateConfig, [this]() -> QCoro::Task<void> {
        std::function<QCoro::Task<void>()> job = [this]() -> QCoro::Task<void> { co_await updateConfig(); };
        // updateConfig() throws when the core refuses the change; safeRunVoid stands between that
        // exception and the debouncer.
        auto run = safeRunVoid(std::move(job));
        co_await std::move(run);
    });
}

QCoro::Task<void> AppController::updateConfig()
{
    // A snapshot taken before the admin request: settings changed during that wait are not in it.
    auto params = m_deps.stores.settings->updateParams();
    auto admin = m_lifecycle.requestAdmin(params.tun.enable);
    const auto result = co_await std::move(admin);
    if (result.type == ResultType::error)
        co_return;
    // The wish is replaced by the state in effect after the request: with tun wanted but
    // realTunEnable() false, the core is sent false.
    params.tun.enable = m_deps.stores.runState->realTunEnable();
    auto update = m_deps.core->updateConfig(params);
    const auto answer = co_await std::move(update);
    // An empty answer means accepted; any other text is the core's refusal and becomes the
    // exception's message.
    if (!answer.empty())
        throw AppError(answer);
}

void AppController::updateStart()
{
    auto toggle = updateStatus(!m_deps.stores.runState->isStart());
    (void)toggle;
}

void AppController::addCheckIp() { m_deps.stores.runState->addCheckIp(); }

void AppController::changeMode(Mode mode)
{
    // The updater gets a const config and returns a changed copy, so the store alone replaces its
    // value.
    m_deps.stores.settings->updatePatchClashConfig([mode](const ClashConfig &patch) {
        return copyWith(patch, [mode](ClashConfig &c) { c.mode = mode; });
    });
    // Outside global mode no proxy has to be selected first, so the IP check is requested right
    // away.
    if (mode != Mode::global) {
        addCheckIp();
        return;
    }
    // The global selector becomes the group shown for the current profile.
    m_groups.updateCurrentGroupName(ProxyGroups::kGlobalGroupName);
    auto follow = m_groups.selectGlobalProxyThenCheckIp();
    (void)follow;
}

void AppController::updateMode()
{
    m_deps.stores.settings->updatePatchClashConfig([](const ClashConfig &patch) {
        return copyWith(patch, [](ClashConfig &c) { c.mode = nextMode(c.mode); });
    });
}

void AppController::updateTun()
{
    m_deps.stores.settings->updatePatchClashConfig([](const ClashConfig &patch) {
        // Flipped from the value the store passes in, not from one read earlier.
        return copyWith(patch, [](ClashConfig &c) { c.tun.enable = !c.tun.enable; });
    });
}

void AppController::updateSystemProxy()
{
    m_deps.stores.settings->updateNetworkSetting([](const NetworkProps &network) {
        return copyWith(network, [](NetworkProps &n) { n.systemProxy = !n.systemProxy; });
    });
}

void AppController::updateAutoLaunch()
{
    m_deps.stores.settings->updateAppSetting([](const AppSettingProps &app) {
        return copyWith(app, [](AppSettingProps &a) { a.autoLaunch = !a.autoLaunch; });
    });
}

QCoro::Task<void> AppController::updateVisible()
{
    auto *w = window();
    if (!w)
        co_return;
    auto asked = w->isVisible();
    const auto visible = co_await std::move(asked);
    // Only an answer equal to false shows the window; anything else hides it.
    if (visible == false)
        co_await w->show();
    else
        co_await w->hide();
}
