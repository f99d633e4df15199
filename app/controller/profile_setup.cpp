// The profile setup: the current profile merged with the kernel settings, written to config.yaml
// for the core and deleted again once the core has answered.
#include "profile_setup.h"

#include "common/app_path.h"
#include "common/background.h"
#include "common/common_print.h"
#include "common/private_file_removal.h"
#include "common/private_files.h"
#include "common/yaml.h"
#include "controller/external_controller_secret.h"
#include "core/background_tasks.h"
#include "core/real_profile.h"

ProfileSetup::ProfileSetup(Dependencies dependencies) : m_deps(std::move(dependencies)) {}

SetupParams ProfileSetup::setupParams() const
{
    // Evaluated when runSetupOnce hands the configuration to the core, so it carries the
    // selections and test URL of that moment, not those from the start of the run.
    return SetupParams{m_deps.profiles->selectedMap(), m_deps.settings->appSetting().testUrl};
}

// Returns at once when no setup is under way. Otherwise it waits for the run's shared future
// without starting or repeating anything.
QCoro::Task<void> ProfileSetup::waitForProfileSetup()
{
    if (!m_profileSetup)
        co_return;
    // The future is taken before suspending because setupConfig resets m_profileSetup before it
    // completes the completer, so the member may be null when this coroutine resumes.
    auto running = m_profileSetup->future();
    try {
        co_await running;
    } catch (...) {
        // Waiting for the setup is not taking part in it: its failure was reported already.
    }
}

QCoro::Task<void> ProfileSetup::setupConfig(CoreGateway::PreloadInvoke preloadInvoke)
{
    // Nothing suspends between this check and the assignment of m_profileSetup below, so two
    // callers on the same thread cannot both start a run; the second one joins.
    if (m_profileSetup) {
        auto running = m_profileSetup->future();
        // A failure of the joined run is thrown from here, so the joining caller's preload is
        // skipped when the core did not accept the configuration.
        co_await running;
        // The joined run did not carry this caller's start of proxying; run it now that the core
        // holds the configuration.
        if (preloadInvoke) {
            // The setup itself has succeeded by now, so a failing preload is only logged and the
            // joining caller still returns normally.
            try {
                co_await preloadInvoke();
            } catch (...) {
                commonPrint().log("preloadInvoke failed: " + describeException(std::current_exception()));
            }
        }
        co_return;
    }
    auto completer = std::make_shared<Completer<void>>();
    // Published before the hook and the first run, so a call arriving during either joins this
    // setup instead of starting a second one.
    m_profileSetup = completer;
    if (m_deps.setupStarted)
        m_deps.setupStarted();
    try {
        auto runs = runSetups(std::move(preloadInvoke));
        co_await std::move(runs);
    } catch (...) {
        // The member is cleared before the completer fires: a waiter resumed by the completion
        // finds no setup under way and can start a new one instead of joining a finished one.
        if (m_profileSetup == completer)
            m_profileSetup.reset();
        completer->completeError(std::current_exception());
        throw;
    }
    if (m_profileSetup == completer)
        m_profileSetup.reset();
    completer->complete();
}

QCoro::Task<ProfileSetup::SetupInputs> ProfileSetup::setupInputs(std::optional<Profile> profile)
{
    // The kernel settings as the core gets them: with TUN as it really is.
    auto patch = m_deps.settings->patchClashConfig();
    // The stored flag is overwritten, so a change of the real TUN state during a run also counts
    // as changed inputs in the comparison runSetups makes.
    patch.tun.enable = m_deps.runState->realTunEnable();
    const auto profileId = profile ? std::optional<std::int64_t>(profile->id) : std::nullopt;
    auto stateTask = m_deps.profiles->setupState(profileId);
    auto state = co_await std::move(stateTask);
    co_return SetupInputs{std::move(state), std::move(patch)};
}

QCoro::Task<void> ProfileSetup::runSetups(CoreGateway::PreloadInvoke preloadInvoke)
{
    // Callers that joined while a run was under way may have changed what it is built from: run
    // again until a run used the inputs in force when it ended (bounded). A run that failed
    // before its inputs were known is not repeated.
    for (int run = 0;; ++run) {
        // Filled by runSetupOnce once the inputs are known. If it is still empty after a failure,
        // the comparison below is skipped and the failure is rethrown.
        std::optional<SetupInputs> used;
        std::exception_ptr failure;
        try {
            // Only run 0 carries the caller's preload, so a rerun does not hand it over again. The
            // empty one given to a rerun lets runSetupOnce use a deferred start instead.
            auto once = runSetupOnce(run == 0 ? preloadInvoke : CoreGateway::PreloadInvoke{}, used);
            co_await std::move(once);
        } catch (...) {
            // Kept rather than handled here, because a catch block cannot co_await and the inputs
            // must still be compared. If they changed, this failure is dropped and the next run
            // decides the outcome.
            failure = std::current_exception();
        }
        bool changed = false;
        // With kMaxSetupReruns at 3, runs 0, 1 and 2 may each be followed by another. Run 3 skips
        // the comparison and its outcome stands, so there are at most four runs.
        if (used && run < kMaxSetupReruns) {
            auto inputs = setupInputs(m_deps.profiles->currentProfile());
            const auto now = co_await std::move(inputs);
            changed = !(now == *used);
        }
        if (!changed) {
            if (failure)
                std::rethrow_exception(failure);
            co_return;
        }
        commonPrint().log("Setup inputs changed while it ran; setting up again");
    }
}

QCoro::Task<void> ProfileSetup::runSetupOnce(CoreGateway::PreloadInvoke preloadInvoke,
                                             std::optional<SetupInputs> &used)
{
    auto profile = m_deps.profiles->currentProfile();
    if (profile && m_deps.checkAndUpdateAndCopy) {
        auto check = m_deps.checkAndUpdateAndCopy(*profile);
        if (auto updated = co_await std::move(check)) {
            auto put = m_deps.profiles->putProfile(*updated);
            co_await std::move(put);
            // The inputs below must be built from the updated profile, not from the copy read
            // before the check.
            profile = std::move(updated);
        }
    }
    auto inputsTask = setupInputs(std::move(profile));
    const SetupInputs inputs = co_await std::move(inputsTask);
    const SetupState &state = inputs.state;
    const ClashConfig &patch = inputs.patch;
    m_deps.global->setLastSetupState(state);
    // Set before the merge, the write and the core call, so a failure in one of those still lets
    // runSetups compare inputs and try again if they changed.
    used = inputs;

    auto mapTask = getProfile(patch, state);
    auto map = co_await std::move(mapTask);
    const QString path = co_await m_deps.paths->configFilePath();
    // Encoding, the write and its flush on a worker, which also frees the configuration.
    auto writing = runInBackground([path, owned = std::move(map)] {
        const std::string text = Yaml::encode(owned);
        // fromRawData does not copy the bytes, so text has to stay alive until replaceFile
        // returns.
        PrivateFiles::replaceFile(path, QByteArray::fromRawData(text.data(), qsizetype(text.size())));
        return true;
    });
    co_await std::move(writing);
    std::optional<std::string> answer;
    // A preload given by the caller takes precedence and leaves the deferred start in place.
    // Taking it only after the file is written keeps it for a later setup if an earlier step
    // throws, and the exchange empties the member so it is handed over once.
    if (!preloadInvoke && m_deferredStart)
        preloadInvoke = std::exchange(m_deferredStart, nullptr);
    std::exception_ptr failure;
    try {
        auto setup = m_deps.core->setupConfig(setupParams(), std::move(preloadInvoke));
        answer = co_await std::move(setup);
    } catch (...) {
        // Held back so that config.yaml is removed after a failed call as well; the removal has to
        // be awaited, which a catch block does not allow.
        failure = std::current_exception();
    }
    auto removing = PrivateFiles::removeInBackground(path);
    co_await std::move(removing);
    if (failure)
        std::rethrow_exception(failure);
    // Three outcomes: no value means the core gave no answer, a non-empty text is its error
    // message and is thrown as it stands, and an empty text is success, the only case that goes on
    // to addCheckIp.
    if (!answer)
        throw AppError("The core did not answer the configuration setup");
    if (!answer->empty())
        throw AppError(*answer);
    m_deps.runState->addCheckIp();
}

QCoro::Task<Json> ProfileSetup::getProfile(ClashConfig patch, SetupState state)
{
    // Without a profile the result is an empty object, and runSetupOnce still writes it and hands
    // it to the core.
    if (!state.profileId)
        co_return Json::object();
    const auto network = m_deps.settings->networkSetting();
    const bool overrideDns = m_deps.settings->overrideDns();
    Json raw = co_await m_deps.core->getConfig(*state.profileId);

    std::optional<std::string> script;
    std::vector<Rule> addedRules;
    // Script and added rules exclude each other: in script mode addedRules stays empty even if no
    // script is set.
    if (state.overwriteType == OverwriteType::script) {
        if (state.script) {
            const QString folder = co_await m_deps.paths->scriptsDirPath();
            script = state.script->content(folder);
        }
    } else {
        addedRules = state.addedRules;
    }
    ClashConfig realPatch = patch;
    realPatch.tun = patch.tun.getRealTun(network.routeMode);
    // The script works on the raw configuration before the merge, which then takes its result as
    // rawConfig. A missing or empty script leaves raw untouched.
    if (script && !script->empty()) {
        auto evaluation = m_deps.global->handleEvaluate(*script, std::move(raw));
        raw = co_await std::move(evaluation);
    }

    RealProfileInput input;
    const QString profilesPath = co_await m_deps.paths->profileStoreRootPath();
    input.profilesPath = profilesPath.toStdString();
    input.profileId = *state.profileId;
    input.rawConfig = std::move(raw);
    input.realPatchConfig = std::move(realPatch);
    input.overrideDns = overrideDns;
    input.appendSystemDns = network.appendSystemDns;
    input.addedRules = std::move(addedRules);
    input.defaultUA = m_deps.defaultUA;
    input.externalControllerSecret = ExternalControllerSecret::get();
    auto merge = makeRealProfileTask(std::move(input));
    co_return co_await std::move(merge);
}

QCoro::Task<Json> ProfileSetup::getProfileWithId(std::int64_t profileId)
{
    try {
        auto stateTask = m_deps.profiles->setupState(profileId);
        auto state = co_await std::move(stateTask);
        // The patch goes in as stored, without the real TUN state that setupInputs puts in for a
        // setup.
        auto mapTask = getProfile(m_deps.settings->patchClashConfig(), std::move(state));
        co_return co_await std::move(mapTask);
    } catch (...) {
        m_deps.global->showNotifier(describeException(std::current_exception()));
    }
    co_return Json::object();
}

void ProfileSetup::deferStart(CoreGateway::PreloadInvoke startProxying)
{
    // Replaces a start deferred earlier, so at most one is pending.
    m_deferredStart = std::move(startProxying);
}

void ProfileSetup::dropDeferredStart()
{
    m_deferredStart = nullptr;
}
