/*
 * Turns presses into debounced start or stop requests while a local target flag drives what the
 * view shows. The constructor subscribes to four providers whose listeners lead to changed(), and
 * the view then reads the getters again. press() flips the flag at once and leaves the status
 * update to the start debouncer. While the services are not ready nothing is subscribed, press()
 * does nothing, and the getters give false or the zero time.
 */
#include "start_button_logic.h"

#include "common/debouncer.h"
#include "common/utils.h"
#include "controller/app_controller.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"
#include "state/state.h"

// The flag lives apart from the logic: the debounced call reads it when its timer fires, which
// may be after the button went away.
struct StartButtonLogic::Shared
{
    bool isStart = false;
};

StartButtonLogic::StartButtonLogic(ScreenServices services, bool autoSystemProxy)
    : m_services(std::move(services)), m_autoSystemProxy(autoSystemProxy), m_shared(std::make_shared<Shared>())
{
    if (!m_services.ready())
        return;
    auto &c = *m_services.container;
    m_shared->isStart = c.read(isStartProvider);
    m_isStart = c.listen(isStartProvider, [this](bool started) {
        // press() has already set the flag and called changed(), so the provider reporting the
        // same value is not announced twice.
        if (started != m_shared->isStart) {
            m_shared->isStart = started;
            changed();
        }
    });
    m_status = c.listen(coreStatusProvider, [this](CoreStatus) { changed(); });
    m_runTime = c.listen(runTimeProvider, [this](const std::optional<std::int64_t> &) { changed(); });
    m_profiles = c.listen(profilesProvider, [this](const std::vector<Profile> &) { changed(); });
}

StartButtonLogic::~StartButtonLogic() = default;

void StartButtonLogic::changed()
{
    if (onChanged)
        onChanged();
}

void StartButtonLogic::press()
{
    if (!m_services.ready())
        return;
    auto &c = *m_services.container;
    if (c.read(coreStatusProvider) == CoreStatus::connecting)
        return;
    // Aim at the opposite of the real state, not of the local flag: two quick presses both start.
    const bool started = c.read(isStartProvider);
    if (m_autoSystemProxy && !started && !c.read(networkSettingProvider).systemProxy)
        m_services.controller->updateSystemProxy();
    m_shared->isStart = !started;
    changed();
    // Taken as plain pointers because `this` may be gone when the timer fires; container and
    // controller must outlive the delay.
    auto *container = m_services.container;
    auto *controller = m_services.controller;
    std::shared_ptr<Shared> shared = m_shared;
    m_services.startDebouncer().call(
        FunctionTag::updateStatus,
        [container, controller, shared]() -> QCoro::Task<void> {
            // Read when the timer fires, not at the press. A lambda's captures live in the lambda
            // object, not in the coroutine frame, so they are used before the first suspension.
            const bool isInit = !container->read(initProvider);
            auto update = controller->updateStatus(shared->isStart, isInit);
            co_await std::move(update);
        },
        kDebounce);
}

bool StartButtonLogic::isStart() const
{
    return m_shared->isStart;
}

bool StartButtonLogic::connecting() const
{
    return m_services.ready() && m_services.container->read(coreStatusProvider) == CoreStatus::connecting;
}

bool StartButtonLogic::active() const
{
    // A stop press clears the flag at once, so this turns false while the core still reports
    // connected.
    return m_shared->isStart && m_services.ready()
           && m_services.container->read(coreStatusProvider) == CoreStatus::connected;
}

bool StartButtonLogic::visible() const
{
    return m_services.ready() && !m_services.container->read(profilesProvider).empty();
}

std::string StartButtonLogic::runTimeText() const
{
    if (!m_services.ready() || m_services.container->read(coreStatusProvider) != CoreStatus::connected)
        return kZeroRunTime;
    return Utils::getTimeText(m_services.container->read(runTimeProvider));
}
