#include "app_controller.h"

#include "common/common_print.h"
#include "l10n/app_localizations.h"

namespace {

// The DDNS rewrite works on the controller's core and store; the re-apply, the subscription
// download and the attached state stay the controller's.
DdnsReplacer::Dependencies ddnsDependencies(AppController &controller, const AppController::Dependencies &deps)
{
    DdnsReplacer::Dependencies ddns;
    ddns.core = deps.core;
    ddns.store = deps.store;
    ddns.cloudVersionStorage = deps.cloudVersionStorage;
    ddns.isAttached = [&controller] { return controller.isAttached(); };
    ddns.reapplyProfile = [&controller](Millis delay) { controller.applyProfileDebounce(delay, true); };
    ddns.updateProfile = [&controller](Profile profile) {
        return controller.updateProfile(std::move(profile), AppController::ProfileUpdateOptions{});
    };
    return ddns;
}

} // namespace

AppController::AppController(Dependencies dependencies)
    : m_deps(std::move(dependencies)), m_ddns(ddnsDependencies(*this, m_deps))
{
}

void AppController::notify(const std::string &text)
{
    if (m_deps.global->isMounted())
        m_deps.global->showNotifier(text);
}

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

QCoro::Task<bool> AppController::safeRunVoid(std::function<QCoro::Task<void>()> action, bool silence,
                                             std::optional<std::string> title)
{
    try {
        co_await action();
        co_return true;
    } catch (...) {
        reportError(describeException(std::current_exception()), silence, title);
    }
    co_return false;
}
