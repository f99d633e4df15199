#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

class CloudRequest;
class LoginState;

// What the logout's clean-up needs of the application controller, the providers and the root
// navigator. The application implements it over AppController; tests record the calls.
class CloudLogoutEnvironment
{
public:
    virtual ~CloudLogoutEnvironment() = default;

    // False until the controller has finished attaching: the clean-up then leaves everything.
    virtual bool controllerAttached() = 0;
    virtual bool isStart() = 0;
    // AppController::updateStatus(false).
    virtual QCoro::Task<void> stopProxying() = 0;
    virtual std::vector<std::int64_t> profileIds() = 0;
    // Publishes and persists an empty profile list.
    virtual void clearProfiles() = 0;
    virtual void clearCurrentProfileId() = 0;
    // Switches the home page to the first navigation item, when there is one.
    virtual void showFirstPage() = 0;
    // Starts deleting the profile's stored file and providers folder, not awaited.
    virtual void clearEffect(std::int64_t id) = 0;
    // Closes every page and dialog above the first route (called after the next frame).
    virtual void popToFirstRoute() = 0;
};

// Signs the user out: clears the sign-in keys and the cloud caches, the client's DDNS state and the
// sign-in state, closes the pages above the first, and starts the local clean-up (stop proxying,
// remove the profiles and the stored settings) without waiting for it. The sign-in state must
// outlive the clean-up.
QCoro::Task<void> performCloudLogout(LoginState &login, CloudRequest &cloud,
                                     std::shared_ptr<CloudLogoutEnvironment> environment);
// Completes when the last logout's clean-up has finished (at once when none runs); never fails.
QCoro::Task<void> waitForCloudLogoutCleanup();
// The clean-up itself (public for tests).
QCoro::Task<void> _cloudLogoutApplyAndCleanup(LoginState &login, std::shared_ptr<CloudLogoutEnvironment> environment);

class AppController;
namespace state {
class ProviderContainer;
}

// The environment of the running application: its controller, its provider container and the
// root navigator of the global state. Both must outlive the clean-up.
std::shared_ptr<CloudLogoutEnvironment> applicationCloudLogoutEnvironment(AppController &controller,
                                                                          state::ProviderContainer &container);

// Keeps the navigation's test-account flag (isCloudTestAccountProvider) in step with the sign-in
// state for as long as the container lives; returns the listener id (on `login`).
std::uint64_t bindCloudTestAccountProvider(state::ProviderContainer &container, LoginState &login);
