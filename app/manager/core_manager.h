#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/scheduler.h"
#include "core/core_event_listener.h"
#include "models/clash_config.h"
#include "state/subscription.h"

class AppController;
class CoreClient;
class CoreEventHub;
class Debouncer;
namespace state {
class ProviderContainer;
}

// Brings the core's events into the application state, and forwards setting changes to the core:
// a new current profile gets a full setup, new live kernel settings a live update, a DNS change a
// re-apply, and the log switch starts or stops the core's log stream. Registered for core events
// from construction to destruction.
class CoreManager final : public CoreEventListener
{
public:
    // Bursts of latency results and provider loads are followed by one group refresh once they
    // have been quiet this long.
    static constexpr Millis kGroupRefreshQuiet{5000};

    struct Dependencies
    {
        state::ProviderContainer *container = nullptr;
        AppController *controller = nullptr;
        CoreClient *core = nullptr;
        // Where the core's events arrive, and the debouncer of the group refreshes (both required).
        CoreEventHub *events = nullptr;
        Debouncer *debouncer = nullptr;
        // Whether the application is in the foreground (crash notices only then); always when
        // not set, as in a headless run.
        std::function<bool()> isForeground;
        // Switches the core's log stream; the core's startLog/stopLog when not set.
        std::function<void(bool on)> switchLog;
    };

    explicit CoreManager(Dependencies dependencies);
    ~CoreManager() override;
    CoreManager(const CoreManager &) = delete;
    CoreManager &operator=(const CoreManager &) = delete;

    QCoro::Task<void> onLog(Log log) override;
    QCoro::Task<void> onDelay(Delay delay) override;
    QCoro::Task<void> onRequest(TrackerInfo connection) override;
    QCoro::Task<void> onLoaded(std::string providerName) override;
    QCoro::Task<void> onCrash(std::string message) override;

private:
    void watchSettings();
    void applyProfileForDnsChange();
    void switchLogStream(bool on);
    Debouncer &debounce();
    CoreEventHub &events();

    Dependencies m_deps;
    std::vector<state::Subscription> m_watches;
    bool m_setupStateSeen = false;
    std::optional<std::int64_t> m_setupProfileId;
    Dns m_dns;
    // Handlers that wait check it before touching this object again.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
