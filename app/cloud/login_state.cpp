/*
 * Keeps the sign-in state and tells the registered listeners when it changes. Start-up reading
 * fills the e-mail and the signed-in flag through the same setters that later changes use, so both
 * paths compare first and notify only on a difference. The plan load is guarded by one flag, which
 * reset() and refreshVip() clear to allow another load. E-mails are compared in normalized form
 * throughout, including against the operator's list of test accounts.
 */
#include "login_state.h"

#include <vector>

#include "common/operator_settings.h"
#include "common/preferences.h"
#include "common/string_extension.h"

void LoginState::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    notifyListeners();
}

void LoginState::setAccountEmail(const std::string &email)
{
    // Comparing after normalizing means that a change of case or outer spaces alone notifies
    // nobody.
    const std::string normalized = normalizeCloudAccountEmail(email);
    if (normalized == m_accountEmail)
        return;
    m_accountEmail = normalized;
    notifyListeners();
}

void LoginState::reset()
{
    m_planLoadStarted = false;
    m_accountEmail.clear();
    notifyListeners();
}

QCoro::Task<void> LoginState::loadVipIfNeeded()
{
    if (m_planLoadStarted)
        co_return;
    // Set before the loader is awaited, so a second call made during the load returns at once,
    // without waiting for it.
    m_planLoadStarted = true;
    notifyListeners();
    if (!vipLoader)
        co_return;
    // The coroutine keeps its own copy, so assigning vipLoader during the wait does not destroy
    // the callable being run.
    const VipLoader loader = vipLoader;
    bool failed = false;
    try {
        co_await loader();
    } catch (...) {
        failed = true;
    }
    // A loader's exception ends here; callers see only this extra notification, and the flag stays
    // set until reset() or refreshVip().
    if (failed)
        notifyListeners();
}

QCoro::Task<void> LoginState::refreshVip()
{
    m_planLoadStarted = false;
    co_await loadVipIfNeeded();
}

std::uint64_t LoginState::addListener(Listener listener)
{
    const auto id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void LoginState::removeListener(std::uint64_t id)
{
    m_listeners.erase(id);
}

void LoginState::notifyListeners()
{
    // A listener may add or remove listeners.
    std::vector<Listener> listeners;
    // Calling copies keeps the map iteration valid, but a listener removed during the round is
    // still called in it, and one added waits for the next.
    for (const auto &[id, listener] : m_listeners)
        listeners.push_back(listener);
    for (const auto &listener : listeners)
        listener();
}

QCoro::Task<void> LoginState::restoreFromPreferences()
{
    auto pending = preferences().getInstance();
    auto store = co_await std::move(pending);
    std::optional<std::string> email, token, auth;
    if (store) {
        email = store->getString("accountEmail");
        token = store->getString("token");
        auth = store->getString("authData");
    }
    // The e-mail goes first, so listeners told of the sign-in already find it set. Without a store
    // both values read as empty and signed out.
    setAccountEmail(email.value_or(std::string()));
    setValue(token && !token->empty() && auth && !auth->empty());
}

std::string normalizeCloudAccountEmail(const std::optional<std::string> &email)
{
    return email ? StringExtension::toLowerAscii(StringExtension::trimAsciiWhitespace(*email)) : std::string();
}

bool isCloudTestAccountEmail(const std::optional<std::string> &email)
{
    const std::string normalized = normalizeCloudAccountEmail(email);
    // No e-mail never counts as a test account, even if the list holds an empty entry.
    if (normalized.empty())
        return false;
    const auto accounts = operatorSettings().value("testAccountEmails");
    if (!accounts.is_array())
        return false;
    for (const auto &account : accounts) {
        // Entries are normalized too, so the list may be written in any case; entries that are not
        // texts are skipped.
        if (account.is_string() && normalizeCloudAccountEmail(account.get<std::string>()) == normalized)
            return true;
    }
    return false;
}

bool isCloudTestAccount(const LoginState &login, const std::optional<std::string> &vipEmail)
{
    if (isCloudTestAccountEmail(vipEmail))
        return true;
    return isCloudTestAccountEmail(login.accountEmail());
}
