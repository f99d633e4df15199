#pragma once

#include <functional>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "common/completer.h"
#include "common/scheduler.h"
#include "controller/controller_global.h"
#include "controller/run_state_store.h"
#include "core/core_gateway.h"
#include "models/result.h"
#include "providers/settings_store.h"

// The core's lifecycle: connecting to it (bounded), initialising it (retried), the one restart at
// a time every caller shares, and the TUN switch, whose authorisation restarts the core. The state
// shows the core's status all along. One per controller; every wait runs on the scheduler.
class CoreLifecycle
{
public:
    static constexpr Millis kConnectPause{300};
    static constexpr Millis kConnectLimit{15000};
    static constexpr int kInitAttempts = 3;
    static constexpr Millis kInitRetryStep{350};

    struct Dependencies
    {
        std::shared_ptr<CoreGateway> core;
        // The core's status and run time, the TUN state ...
        std::shared_ptr<RunStateStore> runState;
        // ... and the TUN settings.
        std::shared_ptr<SettingsStore> settings;
        // The notices of a failed start or authorisation.
        std::shared_ptr<ControllerGlobal> global;
        // After a restart: proxying started again (with the first setup) ...
        std::function<QCoro::Task<void>()> startProxying;
        // ... or the current profile applied (forced) when proxying was off.
        std::function<QCoro::Task<void>()> applyProfile;
        // A core that kept its state needs only its groups again.
        std::function<QCoro::Task<void>()> updateGroups;
    };

    explicit CoreLifecycle(Dependencies dependencies);
    CoreLifecycle(const CoreLifecycle &) = delete;
    CoreLifecycle &operator=(const CoreLifecycle &) = delete;

    // True when a restart ran because no core was attached.
    QCoro::Task<bool> tryStartCore();
    // One restart at a time: callers during a restart share its result.
    QCoro::Task<bool> restartCore(bool startAfterRestart = false);
    QCoro::Task<bool> connectCore();
    QCoro::Task<bool> initCore();
    void markCoreDisconnected();
    // The TUN switch of new live settings: authorises (and restarts the core) when TUN is being
    // switched on. An error result with an empty message means the restart already applied it.
    QCoro::Task<Result<bool>> requestAdmin(bool enable);
    QCoro::Task<void> restoreTunStateBeforeCoreStart();

private:
    QCoro::Task<bool> runRestart(bool startAfterRestart);
    QCoro::Task<void> cleanupAfterConnectTimeout(Future<std::string> preload);
    // TUN is off for the core now and in the kernel settings.
    void switchTunOff();

    Dependencies m_deps;
    std::shared_ptr<Completer<bool>> m_restartCore;
};
