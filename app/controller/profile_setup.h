#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "common/completer.h"
#include "controller/controller_global.h"
#include "controller/run_state_store.h"
#include "core/core_gateway.h"
#include "providers/profile_store.h"
#include "providers/settings_store.h"

class AppPath;

// The profile setup: the current profile merged with the kernel settings into config.yaml, handed
// to the core and deleted again once the core answered. One setup at a time: joining callers get
// the outcome of the run they joined; a run whose inputs changed while it ran is followed by one
// more. It also keeps the start-up's start of proxying that no setup could hand to the core yet.
// One per controller.
class ProfileSetup
{
public:
    // A setup whose inputs keep changing while it runs is repeated at most this often.
    static constexpr int kMaxSetupReruns = 3;

    struct Dependencies
    {
        // Reads the stored profile and takes the configuration.
        std::shared_ptr<CoreGateway> core;
        // The run's file locations; the owner outlives this part.
        AppPath *paths = nullptr;
        // The current profile and the setup state.
        std::shared_ptr<ProfileStore> profiles;
        // The kernel settings.
        std::shared_ptr<SettingsStore> settings;
        // TUN as it runs.
        std::shared_ptr<RunStateStore> runState;
        // The last setup state, the override script's evaluation.
        std::shared_ptr<ControllerGlobal> global;
        // Downloads the subscription of a profile whose stored file is missing; the new profile,
        // or nothing when there was nothing to do.
        std::function<QCoro::Task<std::optional<Profile>>(Profile)> checkAndUpdateAndCopy;
        // The default User-Agent of the kernel's "global-ua".
        std::string defaultUA;
        // A setup starts: a new profile is about to reach the core.
        std::function<void()> setupStarted;
    };

    explicit ProfileSetup(Dependencies dependencies);
    ProfileSetup(const ProfileSetup &) = delete;
    ProfileSetup &operator=(const ProfileSetup &) = delete;

    // Builds config.yaml for the current profile and hands it to the core; the preload starts
    // proxying once the core holds it.
    QCoro::Task<void> setupConfig(CoreGateway::PreloadInvoke preloadInvoke = {});
    // Waits for the setup under way, whatever its outcome.
    QCoro::Task<void> waitForProfileSetup();
    // The merged configuration of a setup state; writes nothing.
    QCoro::Task<Json> getProfile(ClashConfig patch, SetupState state);
    // The preview of a profile: never fails (a notice and an empty map instead).
    QCoro::Task<Json> getProfileWithId(std::int64_t profileId);
    SetupParams setupParams() const;

    // The start-up's start of proxying when its setup never reached the core (a missing document, a
    // failed download): handed to the next setup that does, unless the user starts or stops first.
    void deferStart(CoreGateway::PreloadInvoke startProxying);
    void dropDeferredStart();

private:
    struct SetupInputs
    {
        SetupState state;
        ClashConfig patch;
        bool operator==(const SetupInputs &) const = default;
    };
    QCoro::Task<void> runSetups(CoreGateway::PreloadInvoke preloadInvoke);
    QCoro::Task<void> runSetupOnce(CoreGateway::PreloadInvoke preloadInvoke, std::optional<SetupInputs> &used);
    // What a setup of the profile is built from, as the store holds it now.
    QCoro::Task<SetupInputs> setupInputs(std::optional<Profile> profile);

    Dependencies m_deps;
    std::shared_ptr<Completer<void>> m_profileSetup;
    CoreGateway::PreloadInvoke m_deferredStart;
};
