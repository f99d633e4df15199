#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "common/scheduler.h"
#include "enum/enums.h"

class DdnsReplacer;

// The DDNS smart-detection loop of the root application: every 10 s it refreshes the operator's
// map and keeps the current profile's servers on usable addresses (first success: one forced
// subscription update and a rotated rewrite; six failed requests in a row: the state is cleared
// and the subscription restored once; the feature switched off: restored once, then the loop
// ends), and after 15 minutes of failure it prompts once.
//
// The root application owns one over the controller's DdnsReplacer (create it with
// std::make_shared: running ticks keep it alive), starts it once the controller is attached and
// the start-up subscription update has ended, passes every status to _handleDdnsFailurePrompt,
// calls _onAppResumedDdns when the window comes back to the foreground, and calls dispose() when
// its state goes away. The remote configuration and the map it reads, and the map's source, are
// the replacer's.
class DdnsSmartDetection : public std::enable_shared_from_this<DdnsSmartDetection>
{
public:
    static constexpr Millis kTickInterval{10'000};
    static constexpr Millis kTickLimit{45'000};
    static constexpr int kFailuresBeforeFallback = 6;
    static constexpr Millis kFailurePromptDelay{900'000};

    struct Environment
    {
        // The application's tree is mounted.
        std::function<bool()> isMounted;
        // The application is in the foreground (resumed).
        std::function<bool()> isForeground;
        // The platform's connectivity check: false only when there is no network at all.
        std::function<QCoro::Task<bool>()> hasNetwork;
        // The message dialog (title, text, confirm text; not cancelable, not dismissible).
        std::function<void(std::string title, std::string text, std::string confirm)> showPrompt;
        // A short notice.
        std::function<void(std::string text)> showNotice;
    };

    DdnsSmartDetection(DdnsReplacer &replacer, Environment environment);
    ~DdnsSmartDetection();
    DdnsSmartDetection(const DdnsSmartDetection &) = delete;
    DdnsSmartDetection &operator=(const DdnsSmartDetection &) = delete;

    void _startDdnsTestTask();
    QCoro::Task<void> _runDdnsTestTick();
    QCoro::Task<void> _runDdnsTestTickInner();
    void _onAppResumedDdns();
    void _handleDdnsFailurePrompt(DdnsDetectionStatus status);
    QCoro::Task<void> _forceUpdateThenReplaceCurrentProfileByDdnsForTest();
    // Cancels both timers; the loop never ticks again.
    void dispose();

    bool active() const { return _ddnsTestTaskActive; }
    bool tickRunning() const { return _ddnsTickRunning; }
    int failureCount() const { return _ddnsFailureCount; }
    bool promptPending() const { return _ddnsFailurePromptTimer.isActive(); }
    bool promptShown() const { return _ddnsFailurePromptShown; }

private:
    QCoro::Task<void> startLoop();
    QCoro::Task<void> promptDue();

    DdnsReplacer &m_replacer;
    Environment m_env;
    bool m_disposed = false;

    TimerHandle _ddnsTestTimer;
    bool _ddnsTickRunning = false;
    bool _ddnsTestTaskActive = false;
    bool _ddnsInitialUpdateDone = false;
    std::optional<bool> _ddnsLastFetchOk;
    int _ddnsFailureCount = 0;
    bool _ddnsFallbackDone = false;
    TimerHandle _ddnsFailurePromptTimer;
    bool _ddnsFailurePromptShown = false;
};
