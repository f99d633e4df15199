#include "app_controller.h"

#include "common/common_print.h"
#include "l10n/app_localizations.h"

AppController::AppController(Dependencies dependencies) : m_deps(std::move(dependencies)) {}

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
