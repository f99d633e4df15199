#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QObject>

#include "state/element.h"

namespace state {

class ProviderContainer;

// What every provider descriptor offers the container: its identity and how to make its element.
class ProviderBase
{
public:
    ProviderBase(ProviderKey key, std::string name, Lifetime lifetime)
        : m_key(std::move(key)), m_name(std::move(name)), m_lifetime(lifetime)
    {}
    virtual ~ProviderBase() = default;

    const ProviderKey &key() const { return m_key; }
    const std::string &name() const { return m_name; }
    Lifetime lifetime() const { return m_lifetime; }

    // `override` is the replacement build installed for this provider, or null.
    virtual std::unique_ptr<ElementBase> createElement(ProviderContainer &container, const void *override) const = 0;

private:
    ProviderKey m_key;
    std::string m_name;
    Lifetime m_lifetime;
};

// Replaces the build of one provider in a container; the provider keeps its kind (and notifier
// class). `build` points at the typed build function the provider expects.
class Override
{
public:
    Override(ProviderKey key, std::string name, std::shared_ptr<const void> build)
        : m_key(std::move(key)), m_name(std::move(name)), m_build(std::move(build))
    {}
    const ProviderKey &key() const { return m_key; }
    const std::string &providerName() const { return m_name; }
    const void *build() const { return m_build.get(); }

private:
    ProviderKey m_key;
    std::string m_name;
    std::shared_ptr<const void> m_build;
};

// Holds the state of every provider that is in use. Exactly one lives in the application; tests
// make their own. Everything happens on the thread that owns it.
//
// Publication: a notifier's own listeners hear of a change at once; providers that depend on it are
// only marked and are recomputed when read or at the next flush, which runs queued on the event
// loop (or when a test calls flush()). A flush recomputes each affected provider once, after its
// inputs, so a change that reaches a provider along several paths yields one new value.
class ProviderContainer
{
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer &) = delete;
    ProviderContainer &operator=(const ProviderContainer &) = delete;

    // The current value (building the provider on first use). An auto-dispose provider that nobody
    // watches is dropped again at the next flush.
    template<typename P>
    typename P::Value read(const P &provider)
    {
        auto *element = elementFor(provider);
        typename P::Value value = element->value();
        releaseIfUnobserved(element);
        return value;
    }

    // The notifier of a notifier provider, to call its operations.
    template<typename P>
    typename P::NotifierType &notifier(const P &provider)
    {
        auto *element = elementFor(provider);
        element->ensureFresh();
        releaseIfUnobserved(element);
        return element->notifier();
    }

    // Calls `callback` on every published change: callback(next) or callback(previous, next) where
    // previous is a std::optional (empty for the immediate call).
    template<typename P, typename F>
    Subscription listen(const P &provider, F callback, bool fireImmediately = false);

    // Keeps a provider alive (and up to date) for the whole life of the container.
    template<typename P>
    void keepAlive(const P &provider)
    {
        m_pins.push_back(listen(provider, [](const typename P::Value &) {}));
    }

    // Recomputes what changed, tells listeners, and drops unobserved auto-dispose providers.
    void flush();

    // Whether an element for the provider exists right now (tests and diagnostics).
    bool exists(const ProviderBase &provider) const { return m_elements.count(provider.key()) > 0; }
    const std::vector<Override> &overrides() const { return m_overrides; }

    // The container the application's QML elements use.
    static ProviderContainer *global();
    static void setGlobal(ProviderContainer *container);

    // The typed element of a provider, created when missing.
    template<typename P>
    typename P::ElementType *elementFor(const P &provider)
    {
        return static_cast<typename P::ElementType *>(elementForBase(provider));
    }
    ElementBase *elementForBase(const ProviderBase &provider);

    // Internal: graph upkeep.
    void scheduleFlush();
    void markPending(ElementBase *element)
    {
        if (element->m_pendingQueued)
            return;
        element->m_pendingQueued = true;
        m_pending.push_back(element);
    }
    void releaseIfUnobserved(ElementBase *element);

private:
    void disposeElement(ElementBase *element);

    std::vector<Override> m_overrides;
    std::unordered_map<ProviderKey, const Override *, ProviderKeyHash> m_overrideIndex;
    std::unordered_map<ProviderKey, std::unique_ptr<ElementBase>, ProviderKeyHash> m_elements;
    // Elements to bring up to date at the next flush, each once (its flag says it is listed).
    std::vector<ElementBase *> m_pending;
    // The pending list a flush is working through (kept to reuse its storage).
    std::vector<ElementBase *> m_pendingInFlush;
    std::vector<ElementBase *> m_disposals;
    std::vector<Subscription> m_pins;
    QObject m_context;
    bool m_flushQueued = false;
    bool m_flushing = false;
    bool m_destroying = false;
};

namespace detail {
// Wraps the listener forms callback(next) and callback(optional previous, next).
template<typename T, typename F>
std::function<void(const T *, const T &)> listenerFunction(F callback)
{
    if constexpr (std::is_invocable_v<F &, const T &>) {
        return [cb = std::move(callback)](const T *, const T &next) mutable { cb(next); };
    } else {
        static_assert(std::is_invocable_v<F &, const std::optional<T> &, const T &>,
                      "a listener takes (next) or (std::optional<T> previous, next)");
        return [cb = std::move(callback)](const T *previous, const T &next) mutable {
            cb(previous ? std::optional<T>(*previous) : std::optional<T>(), next);
        };
    }
}
} // namespace detail

template<typename P, typename F>
Subscription ProviderContainer::listen(const P &provider, F callback, bool fireImmediately)
{
    using T = typename P::Value;
    auto fn = detail::listenerFunction<T>(std::move(callback));
    auto *element = elementFor(provider);
    element->ensureFresh();
    auto listener = element->addListener(fn);
    if (fireImmediately)
        fn(nullptr, element->value());
    return Subscription(listener);
}

} // namespace state
