/*
 * Turns lists of key bindings into system-wide registrations, one full pass at a time. A new list
 * from the provider, or a change of suspension, goes through request() into the shared Chain;
 * drain() takes lists out of it until none is pending, and pass() drops the old grabs and
 * registers the new ones. The Chain is held by shared_ptr because a running drain can outlive the
 * manager. Failures are logged and handed to UncaughtErrors, so a failed pass does not stop the
 * next one.
 */
#include "hot_key_manager.h"

#include <exception>
#include <string>

#include <QUuid>

#include "common/app_error.h"
#include "common/common_print.h"
#include "common/uncaught_errors.h"
#include "controller/app_controller.h"
#include "plugins/hot_key_backend.h"
#include "providers/settings_providers.h"

namespace {
HotKeyManager *g_current = nullptr;

void reportFailure(const std::string &what, std::exception_ptr failure)
{
    commonPrint().log("[HotKeyManager] " + what + " failed: " + describeException(failure));
    UncaughtErrors::report(failure);
}
} // namespace

HotKeyManager::HotKeyManager(state::ProviderContainer &container, HotKeyBackend *backend, RunAction runAction)
    : m_backend(backend), m_run(std::move(runAction))
{
    g_current = this;
    m_subscription = container.listen(
        hotKeyActionsProvider,
        [this](const std::vector<HotKeyAction> &next) {
            if (m_previous == next)
                return;
            // Recorded even while suspended, so that lifting the suspension registers the newest
            // list and not the one from before it.
            m_previous = next;
            request(next);
        },
        true);
}

HotKeyManager::~HotKeyManager()
{
    // A newer manager may have been created before this one is destroyed; its pointer must then
    // stay in place.
    if (g_current == this)
        g_current = nullptr;
    m_subscription = {};
    // A drain still in flight holds its own reference to the chain. The flag silences callbacks
    // already registered, and dropping the pending list ends its loop after the current pass.
    m_chain->alive = false;
    m_chain->pending.reset();
    // The grabs would otherwise outlive the actions they run.
    if (m_backend) {
        // The backend is a parameter and not a capture: parameters are copied into the coroutine
        // frame, while captures live in the lambda object, which is gone once this block ends.
        auto drop = [](HotKeyBackend *backend) -> QCoro::Task<void> {
            try {
                co_await backend->unregisterAll();
            } catch (...) {
                commonPrint().log("[HotKeyManager] unregister at the end failed: "
                                  + describeException(std::current_exception()));
            }
        };
        auto running = drop(m_backend);
        (void)running;
    }
}

HotKeyManager *HotKeyManager::current()
{
    return g_current;
}

std::vector<HotKeyAction> HotKeyManager::registrable(const std::vector<HotKeyAction> &bindings)
{
    std::vector<HotKeyAction> result;
    for (const auto &binding : bindings)
        if (binding.key && !binding.modifiers.empty())
            result.push_back(binding);
    return result;
}

HotKeyManager::RunAction HotKeyManager::controllerActions(AppController &controller)
{
    AppController *c = &controller;
    // The returned function keeps a plain pointer, so the controller must outlive every copy of
    // it, including those held by registered callbacks.
    return [c](HotAction action) {
        switch (action) {
        case HotAction::start:
            c->updateStart();
            break;
        case HotAction::view: {
            auto toggle = [](AppController *controller) -> QCoro::Task<void> {
                try {
                    co_await controller->updateVisible();
                } catch (...) {
                    reportFailure("show or hide", std::current_exception());
                }
            };
            auto running = toggle(c);
            (void)running;
            break;
        }
        case HotAction::mode:
            c->updateMode();
            break;
        case HotAction::proxy:
            c->updateSystemProxy();
            break;
        case HotAction::tun:
            c->updateTun();
            break;
        }
    };
}

void HotKeyManager::setSuspended(bool suspended)
{
    if (m_suspended == suspended)
        return;
    m_suspended = suspended;
    request(m_previous.value_or(std::vector<HotKeyAction>{}));
}

void HotKeyManager::request(std::vector<HotKeyAction> list)
{
    if (!m_backend)
        return;
    // An empty list still runs a pass, which unregisters everything and registers nothing.
    if (m_suspended)
        list.clear();
    // Overwrites a list that is still waiting. If B and then C arrive while A is being applied, B
    // is never registered and C follows A.
    m_chain->pending = std::move(list);
    if (m_chain->running)
        return;
    auto running = drain(m_backend, m_run, m_chain);
    (void)running;
}

QCoro::Task<void> HotKeyManager::drain(HotKeyBackend *backend, RunAction run, std::shared_ptr<Chain> chain)
{
    // Set before the first suspension, so a request() made while a pass waits for the backend only
    // leaves its list in the chain and starts no second drain.
    chain->running = true;
    while (chain->pending) {
        auto list = std::move(*chain->pending);
        // Moving the list out leaves the optional engaged; without the reset the loop would never
        // end.
        chain->pending.reset();
        auto step = pass(backend, run, chain, std::move(list));
        co_await std::move(step);
    }
    chain->running = false;
    // Taken out of the chain first, so that a waiter which calls idle() or request() again cannot
    // change the vector being walked.
    auto waiters = std::move(chain->idleWaiters);
    chain->idleWaiters.clear();
    for (auto &waiter : waiters)
        waiter.complete();
}

QCoro::Task<void> HotKeyManager::pass(HotKeyBackend *backend, RunAction run, std::shared_ptr<Chain> chain,
                                      std::vector<HotKeyAction> list)
{
    std::exception_ptr failure;
    try {
        co_await backend->unregisterAll();
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing new is registered over bindings that could not be dropped.
    if (failure) {
        reportFailure("unregister", failure);
        co_return;
    }
    // The backend keeps the callback, so it holds the chain only weakly. Locking alone is not
    // enough, since a running drain can keep the chain alive after the manager has gone; hence the
    // extra check of the alive flag.
    std::weak_ptr<Chain> weak = chain;
    std::vector<QCoro::Task<void>> registrations;
    for (const auto &binding : registrable(list)) {
        HotKeyRegistration key;
        key.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        // The key can be dereferenced here because registrable() let through only bindings that
        // have one.
        key.usage = static_cast<std::uint32_t>(*binding.key);
        key.modifiers = binding.modifiers;
        const HotAction action = binding.action;
        registrations.push_back(backend->registerHotKey(std::move(key), [weak, run, action] {
            const auto alive = weak.lock();
            if (alive && alive->alive && run)
                run(action);
        }));
    }
    // Every registration is awaited even after one fails, so a refused combination does not hold
    // up the others. If the second and third of three fail, only the second's error is reported.
    std::exception_ptr first;
    for (auto &registration : registrations) {
        try {
            co_await std::move(registration);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        reportFailure("register", first);
}

QCoro::Task<void> HotKeyManager::idle()
{
    // Checking this flag covers waiting lists too: request() starts a drain whenever none is
    // running, and the drain clears the flag only once nothing is pending.
    if (!m_chain->running)
        co_return;
    Completer<void> done;
    m_chain->idleWaiters.push_back(done);
    const auto waiting = done.future();
    co_await waiting;
}
