#pragma once

#include <functional>
#include <optional>

#include "views/proxies/providers_logic.h"

class AppController;
class DelayTestRunner;
class QObject;
namespace state {
class ProviderContainer;
}

// What the proxies screens run on: the screens' services of the running application
// (ScreenServices), or what a test or benchmark installs in their place for the life of a scope.
struct ProxiesEnvironment
{
    state::ProviderContainer *container = nullptr;
    AppController *controller = nullptr;
    DelayTestRunner *runner = nullptr;
    ProvidersLogic::Dependencies providers;
    // The node-domain map refresh the page asks for once displayed (none in tests and without a
    // cloud client).
    std::function<void()> fetchDdnsAfterDisplayed;

    bool valid() const { return container && controller && runner; }

    // The installed environment, else the one of the view-model's screens (ScreenServices::of);
    // invalid when neither exists.
    static ProxiesEnvironment of(const QObject *viewModel);
};

class ScopedProxiesEnvironment
{
public:
    explicit ScopedProxiesEnvironment(ProxiesEnvironment environment);
    ~ScopedProxiesEnvironment();
    ScopedProxiesEnvironment(const ScopedProxiesEnvironment &) = delete;
    ScopedProxiesEnvironment &operator=(const ScopedProxiesEnvironment &) = delete;

private:
    std::optional<ProxiesEnvironment> m_previous;
};
