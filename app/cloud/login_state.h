#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

// The sign-in state the root page watches: whether a user is signed in, the account's e-mail
// (trimmed, lower case), and whether the plan has been loaded for this sign-in. Listeners are told
// only of real changes, except by reset(), which always tells them. The application services own
// the one of a run and hand it to whoever reads or changes it.
class LoginState
{
public:
    using Listener = std::function<void()>;
    using VipLoader = std::function<QCoro::Task<void>()>;

    LoginState() = default;
    LoginState(const LoginState &) = delete;
    LoginState &operator=(const LoginState &) = delete;

    bool value() const { return m_value; }
    const std::string &accountEmail() const { return m_accountEmail; }
    bool planLoadStarted() const { return m_planLoadStarted; }

    void setValue(bool value);
    void setAccountEmail(const std::string &email);
    // Clears the plan-load flag and the e-mail, and always notifies.
    void reset();

    // Starts the plan load once per sign-in: the flag stays set whatever the loader did.
    QCoro::Task<void> loadVipIfNeeded();
    QCoro::Task<void> refreshVip();

    // The dashboard's plan loader.
    VipLoader vipLoader;

    std::uint64_t addListener(Listener listener);
    void removeListener(std::uint64_t id);
    void notifyListeners();

    // The start-up reading of the stored sign-in: the e-mail, and signed in exactly when both the
    // token and the authorization value are stored and not empty. No server is asked.
    QCoro::Task<void> restoreFromPreferences();

private:
    bool m_value = false;
    std::string m_accountEmail;
    bool m_planLoadStarted = false;
    std::map<std::uint64_t, Listener> m_listeners;
    std::uint64_t m_nextListener = 1;
};

// "" for none, else trimmed and in lower case.
std::string normalizeCloudAccountEmail(const std::optional<std::string> &email);
bool isCloudTestAccountEmail(const std::optional<std::string> &email);
// The plan's e-mail when it is a test account, else the signed-in account's.
bool isCloudTestAccount(const LoginState &login, const std::optional<std::string> &vipEmail = std::nullopt);
