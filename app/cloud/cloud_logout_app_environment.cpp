// The logout's environment over the running application.
#include "cloud/cloud_logout.h"

#include "cloud/login_state.h"

#include "controller/app_controller.h"
#include "controller/controller_global.h"
#include "providers/database_providers.h"
#include "providers/navigation_state_providers.h"
#include "providers/settings_providers.h"
#include "state/provider_container.h"

namespace {

// Keeps references only, so the controller and the container must outlive every shared pointer to
// this environment.
class AppLogoutEnvironment final : public CloudLogoutEnvironment
{
public:
    AppLogoutEnvironment(AppController &controller, state::ProviderContainer &container)
        : m_controller(controller), m_container(container)
    {
    }

    bool controllerAttached() override { return m_controller.isAttached(); }
    bool isStart() override { return m_controller.isStart(); }
    QCoro::Task<void> stopProxying() override { co_await m_controller.updateStatus(false); }

    std::vector<std::int64_t> profileIds() override
    {
        // The ids are copied out, so the caller's list stays whole after clearProfiles empties the
        // provider.
        std::vector<std::int64_t> ids;
        for (const auto &profile : m_container.read(profilesProvider))
            ids.push_back(profile.id);
        return ids;
    }

    void clearProfiles() override { m_container.notifier(profilesProvider).setAndReorder({}); }
    void clearCurrentProfileId() override { m_container.notifier(currentProfileIdProvider).setState(std::nullopt); }

    void showFirstPage() override
    {
        // The first entry's label is the page's name. With no navigation items the current page
        // stays.
        const auto items = m_container.read(navigationStateProvider).navigationItems;
        if (!items.empty())
            m_controller.toPage(items.front().label);
    }

    void clearEffect(std::int64_t id) override
    {
        // Runs on; nothing waits for it or hears of it.
        auto task = m_controller.profileList().clearEffect(id);
        (void)task;
    }

    void popToFirstRoute() override { m_controller.global().popToRoot(); }

private:
    AppController &m_controller;
    state::ProviderContainer &m_container;
};

} // namespace

// The shared pointer owns the environment but not the two objects passed in.
std::shared_ptr<CloudLogoutEnvironment> applicationCloudLogoutEnvironment(AppController &controller,
                                                                          state::ProviderContainer &container)
{
    return std::make_shared<AppLogoutEnvironment>(controller, container);
}

std::uint64_t bindCloudTestAccountProvider(state::ProviderContainer &container, LoginState &login)
{
    // Captures both by reference: the container and the sign-in must stay alive for as long as the
    // listener can be called.
    auto update = [&container, &login] {
        container.notifier(isCloudTestAccountProvider).setState(isCloudTestAccount(login));
    };
    // Runs once before listening, so the provider is right from the start and not only after the
    // next sign-in change.
    update();
    // Hands back the number addListener gave for this listener.
    return login.addListener(update);
}
