/*
 * Wires the controller's parts together and holds its small shared helpers. Each part receives a
 * Dependencies struct with the stores it needs and callbacks that lead back into the controller,
 * so the parts reach one another through it or through a reference to an earlier part. The
 * callbacks capture references and are meant to run only after construction. Failures caught by
 * the runners end in reportError, and the plain getters read the stores anew on each call.
 */
#include "app_controller.h"

#include "common/app_error.h"
#include "common/common_print.h"
#include "common/string_extension.h"
#include "l10n/app_localizations.h"

namespace {

// The core and the global state every part of the controller works on.
template<typename PartDependencies>
PartDependencies withGateways(const AppController::Dependencies &deps)
{
    // Fills only the two members shared by these parts; the caller sets the rest on the returned
    // struct.
    PartDependencies part;
    part.core = deps.core;
    part.global = deps.global;
    return part;
}

// The DDNS rewrite works on the controller's core and store; the re-apply, the subscription
// download and the attached state stay the controller's.
DdnsReplacer::Dependencies ddnsDependencies(AppController &controller, const AppController::Dependencies &deps)
{
    // Filled by hand rather than through withGateways, since only the core is passed on here and
    // not the global state.
    DdnsReplacer::Dependencies ddns;
    ddns.core = deps.core;
    ddns.paths = deps.paths;
    ddns.profiles = deps.stores.profiles;
    ddns.proxies = deps.stores.proxies;
    ddns.settings = deps.stores.settings;
    ddns.status = deps.stores.ddnsStatus;
    ddns.cloudVersionStorage = deps.cloudVersionStorage;
    ddns.mapSource = deps.ddnsMapSource;
    // The controller is still being built when this is captured. m_attached is initialised after
    // the parts, so a part must not call this from its constructor.
    ddns.isAttached = [&controller] { return controller.isAttached(); };
    ddns.reapplyProfile = [&controller](Millis delay) { controller.applyProfileDebounce(delay, true); };
    // The profile list is the last part to be built and this one the first, so the list is looked
    // up at call time instead of being captured now.
    ddns.updateProfile = [&controller](Profile profile) {
        return controller.profileList().updateProfile(std::move(profile));
    };
    return ddns;
}

ProxyGroups::Dependencies groupsDependencies(AppController &controller, const AppController::Dependencies &deps)
{
    auto groups = withGateways<ProxyGroups::Dependencies>(deps);
    groups.paths = deps.paths;
    groups.proxies = deps.stores.proxies;
    groups.profiles = deps.stores.profiles;
    groups.settings = deps.stores.settings;
    groups.runState = deps.stores.runState;
    groups.isAttached = [&controller] { return controller.isAttached(); };
    return groups;
}

// Takes the groups part directly, which works because m_groups is declared, and so built, before
// m_setup.
ProfileSetup::Dependencies setupDependencies(ProxyGroups &groups, const AppController::Dependencies &deps)
{
    auto setup = withGateways<ProfileSetup::Dependencies>(deps);
    setup.paths = deps.paths;
    setup.profiles = deps.stores.profiles;
    setup.settings = deps.stores.settings;
    setup.runState = deps.stores.runState;
    setup.checkAndUpdateAndCopy = deps.checkAndUpdateAndCopy;
    setup.defaultUA = deps.defaultUA;
    // A new profile in the core: empty group answers start a fresh series of recoveries.
    setup.setupStarted = [&groups] { groups.resetEmptyGroupsRecovery(); };
    return setup;
}

// A restart ends in the controller's own start or apply; a core that kept its state needs only
// its groups again.
CoreLifecycle::Dependencies lifecycleDependencies(AppController &controller, const AppController::Dependencies &deps)
{
    auto lifecycle = withGateways<CoreLifecycle::Dependencies>(deps);
    lifecycle.runState = deps.stores.runState;
    lifecycle.settings = deps.stores.settings;
    // The second argument marks the start as an initial one (isInit). The apply below is forced
    // but not silent, so its errors are not asked to stay quiet.
    lifecycle.startProxying = [&controller] { return controller.updateStatus(true, true); };
    lifecycle.applyProfile = [&controller] { return controller.applyProfile(true); };
    lifecycle.updateGroups = [&controller] { return controller.proxyGroups().updateGroups(); };
    return lifecycle;
}

// The list runs its jobs, applies and stops proxying through the controller; the DDNS pause of a
// subscription changed by hand is the DDNS part's unless the caller stands in for it.
ProfileList::Dependencies listDependencies(AppController &controller, DdnsReplacer &ddns,
                                           const AppController::Dependencies &deps)
{
    auto list = withGateways<ProfileList::Dependencies>(deps);
    list.paths = deps.paths;
    list.profiles = deps.stores.profiles;
    list.proxies = deps.stores.proxies;
    list.view = deps.stores.view;
    // A plain pointer into the controller: m_groups is built before m_profiles and destroyed after
    // it, so it stays valid for the list's whole life.
    list.groups = &controller.proxyGroups();
    list.loadingRun = [&controller](std::function<QCoro::Task<void>()> job, std::optional<LoadingTag> tag,
                                    bool silence, std::optional<std::string> title) {
        return controller.loadingRun(std::move(job), tag, silence, std::move(title));
    };
    list.applyProfile = [&controller](bool force, bool silence) { return controller.applyProfile(force, silence); };
    // Uses the defaults, no explicit delay and no force, unlike the DDNS callback, which passes
    // its own delay and forces the apply.
    list.applyProfileDebounce = [&controller] { controller.applyProfileDebounce(); };
    list.stopProxying = [&controller] { return controller.updateStatus(false); };
    // Asked afresh on each call, so the list follows a change of the feature instead of keeping
    // the value from construction.
    list.ddnsEnabled = [&ddns] { return ddns.featureEnabled(); };
    list.scheduleManualSubscriptionLikeDdnsPauseWindow = deps.scheduleManualSubscriptionLikeDdnsPauseWindow;
    if (!list.scheduleManualSubscriptionLikeDdnsPauseWindow)
        list.scheduleManualSubscriptionLikeDdnsPauseWindow = [&ddns](std::optional<Millis> retryAfter) {
            // With no retryAfter the pause uses kDdnsManualReplaceAfter; a given value is passed
            // through unchanged.
            ddns._scheduleManualSubscriptionLikeDdnsPauseWindow(retryAfter.value_or(DdnsReplacer::kDdnsManualReplaceAfter));
        };
    list.scheduleManualSubscriptionLikeDdnsReplace = deps.scheduleManualSubscriptionLikeDdnsReplace;
    if (!list.scheduleManualSubscriptionLikeDdnsReplace)
        list.scheduleManualSubscriptionLikeDdnsReplace = [&ddns](Millis delay) {
            ddns._scheduleManualSubscriptionLikeDdnsReplace(delay);
        };
    return list;
}

} // namespace

// Members are built in the order the header declares them, whatever the order written here. Every
// part reads m_deps, because the parameter has been moved from, and m_groups and m_ddns must
// precede the parts that take them. Reordering the declarations would hand out references to
// unbuilt members.
AppController::AppController(Dependencies dependencies)
    : m_deps(std::move(dependencies)), m_ddns(ddnsDependencies(*this, m_deps)),
      m_groups(groupsDependencies(*this, m_deps)), m_setup(setupDependencies(m_groups, m_deps)),
      m_lifecycle(lifecycleDependencies(*this, m_deps)), m_profiles(listDependencies(*this, m_ddns, m_deps))
{
    // Checked at construction so that a missing function fails here and not at its first use. The
    // parts already exist by now, so their constructors cannot count on these checks.
    if (!m_deps.preferencesReadable || !m_deps.clearPreferences || !m_deps.saveConfig)
        throw AppError("AppController needs the preference store: its read check, its clearing and its save");
    // paths() dereferences this pointer without a test of its own.
    if (!m_deps.paths)
        throw AppError("AppController needs the run's file locations");
}

// Logs in every case; silence only chooses between a notice and a dialog. The notice shows the
// text alone, so a title given with it appears in the log only.
void AppController::reportError(const std::string &text, bool silence, const std::optional<std::string> &title)
{
    commonPrint().log(title.value_or("") + " ===> " + text + ", ");
    if (silence) {
        m_deps.global->showNotifier(text);
        return;
    }
    // The dialog is not awaited: the caller goes on while it is shown.
    auto dialog = m_deps.global->showMessage(title.value_or(appLocalizations().tip()), text);
    (void)dialog;
}

// The action is taken by value, so it and its captures live in the coroutine frame until the
// awaited task has finished.
QCoro::Task<bool> AppController::safeRunVoid(std::function<QCoro::Task<void>()> action, bool silence,
                                             std::optional<std::string> title)
{
    try {
        co_await action();
        co_return true;
    } catch (...) {
        // Anything thrown stops here: the caller learns of a failure from the false result, not
        // from an exception.
        reportError(describeException(std::current_exception()), silence, title);
    }
    co_return false;
}

Config AppController::config() const { return m_deps.stores.settings->config(); }
bool AppController::isStart() const { return m_deps.stores.runState->isStart(); }
bool AppController::isMobile() const { return m_deps.stores.view->isMobile(); }
std::optional<Profile> AppController::currentProfile() const { return m_deps.stores.profiles->currentProfile(); }
std::optional<std::int64_t> AppController::currentProfileId() const { return m_deps.stores.profiles->currentProfileId(); }
std::vector<Group> AppController::groups() const { return m_deps.stores.proxies->groups(); }

bool AppController::canUseLocalProxy() const
{
    // All three are needed: a connected core with proxying stopped gives false, and so does a
    // running one before the controller is attached.
    return m_attached && m_deps.stores.runState->coreStatus() == CoreStatus::connected && m_deps.stores.runState->isStart();
}

std::string AppController::ua() const
{
    // The user's global User-Agent comes first, with the built-in default as the fallback.
    return StringNullExt::takeFirstValid(m_deps.stores.settings->patchClashConfig().globalUa, {m_deps.defaultUA});
}
