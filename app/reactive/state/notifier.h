#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "state/arg_text.h"
#include "state/ref.h"
#include "state/state_equality.h"

namespace state {

template<typename N>
class NotifierElement;

// A provider's state together with the operations that change it. Subclasses give the first state
// (build) and may change the publication rule (updateShouldNotify).
template<typename T>
class Notifier
{
public:
    using State = T;
    virtual ~Notifier() = default;

    // The current state (recomputed first when an input of the build changed).
    const T &state() const
    {
        m_element->ensureFresh();
        return *m_element->current();
    }
    // The state as it stands, null during the first build.
    const T *stateOrNull() const { return m_element->current(); }

    // Assigns a new state; it is published only when updateShouldNotify says so.
    void setState(T next)
    {
        m_element->ensureFresh();
        m_element->assign(std::move(next), [this](const T &a, const T &b) { return updateShouldNotify(a, b); });
    }

    // fn(old) -> new state, or -> std::optional<T> where an empty result changes nothing.
    template<typename F>
    void update(F &&fn)
    {
        using R = std::decay_t<std::invoke_result_t<F &, const T &>>;
        if constexpr (std::is_same_v<R, std::optional<T>>) {
            std::optional<T> next = fn(state());
            if (next)
                setState(std::move(*next));
        } else {
            setState(fn(state()));
        }
    }

    virtual bool updateShouldNotify(const T &previous, const T &next) const { return !StateEq<T>::equal(previous, next); }

protected:
    virtual T build(Ref &ref) = 0;
    // For a notifier's own operations on a large collection that changes a few entries at a time,
    // where a new copy per change would make a burst of changes quadratic: edit(T &) -> bool edits
    // the state in place and says whether it changed anything. A change is published as a new
    // state would be (watchers and listeners hear of it at once), except that listeners get no
    // previous state. Outside the notifier the state stays reachable only as a const reference.
    template<typename F>
    void editState(F &&edit)
    {
        m_element->ensureFresh();
        m_element->edit(std::forward<F>(edit));
    }
    // The run of the build in force (reads and listens from operations go through it).
    Ref &ref() { return *m_ref; }

private:
    template<typename>
    friend class NotifierElement;
    Element<T> *m_element = nullptr;
    std::optional<Ref> m_ref;
};

// The argument of a family member's notifier, set before its first build.
template<typename A>
class FamilyArg
{
public:
    using Arg = A;
    const A &arg() const { return *m_arg; }

private:
    template<typename>
    friend class NotifierFamily;
    std::optional<A> m_arg;
};

// A notifier that belongs to a family and knows its argument.
template<typename T, typename A>
class FamilyNotifier : public Notifier<T>, public FamilyArg<A>
{};

template<typename N>
class NotifierElement final : public Element<typename N::State>
{
public:
    using T = typename N::State;
    using BuildFn = std::function<T(Ref &)>;

    NotifierElement(ProviderContainer &container, const ProviderBase &provider, std::unique_ptr<N> notifier,
                    const BuildFn *override)
        : Element<T>(container, provider.key(), provider.name(), provider.lifetime())
        , m_notifier(std::move(notifier))
        , m_override(override ? std::optional<BuildFn>(*override) : std::nullopt)
    {
        static_cast<Notifier<T> *>(m_notifier.get())->m_element = this;
    }

    N &notifier() { return *m_notifier; }

protected:
    void runBuild(Ref &ref) override
    {
        auto *base = static_cast<Notifier<T> *>(m_notifier.get());
        base->m_ref.emplace(ref);
        T first = m_override ? (*m_override)(ref) : base->build(ref);
        this->assign(std::move(first), [base](const T &a, const T &b) { return base->updateShouldNotify(a, b); });
    }

private:
    std::unique_ptr<N> m_notifier;
    std::optional<BuildFn> m_override;
};

// The global through which a notifier is reached. Its value is the notifier's state.
template<typename N>
class NotifierProvider : public ProviderBase
{
public:
    using NotifierType = N;
    using Value = typename N::State;
    using ElementType = NotifierElement<N>;
    using BuildFn = std::function<Value(Ref &)>;

    NotifierProvider(std::string name, Lifetime lifetime)
        : ProviderBase(ProviderKey{this, {}}, std::move(name), lifetime)
        , m_make(std::make_shared<const std::function<std::unique_ptr<N>()>>([] { return std::make_unique<N>(); }))
    {}

    // A family member.
    NotifierProvider(ProviderKey key, std::string name, Lifetime lifetime, std::function<std::unique_ptr<N>()> make)
        : ProviderBase(std::move(key), std::move(name), lifetime)
        , m_make(std::make_shared<const std::function<std::unique_ptr<N>()>>(std::move(make)))
    {}

    NotifierProvider(const NotifierProvider &o) : ProviderBase(o), m_make(o.m_make) {}

    // Keeps the notifier class, replaces its build.
    Override overrideWithBuild(BuildFn build) const
    {
        return Override(key(), name(), std::make_shared<const BuildFn>(std::move(build)));
    }
    Override overrideWithValue(Value value) const
    {
        return overrideWithBuild([value = std::move(value)](Ref &) { return value; });
    }

    std::unique_ptr<ElementBase> createElement(ProviderContainer &container, const void *override) const override
    {
        return std::make_unique<ElementType>(container, *this, (*m_make)(), static_cast<const BuildFn *>(override));
    }

private:
    std::shared_ptr<const std::function<std::unique_ptr<N>()>> m_make;
};

// One notifier per argument; equal arguments give the same member, which starts from the build.
template<typename N>
class NotifierFamily
{
public:
    using Arg = typename N::Arg;
    using Member = NotifierProvider<N>;

    NotifierFamily(std::string name, Lifetime lifetime, std::function<std::string(const Arg &)> text = {})
        : m_name(std::move(name)), m_lifetime(lifetime), m_text(std::move(text))
    {}
    NotifierFamily(const NotifierFamily &) = delete;

    Member operator()(const Arg &arg) const
    {
        const std::string text = m_text ? m_text(arg) : argText(arg);
        return Member(ProviderKey{this, argKey(arg)}, m_name + "(" + text + ")", m_lifetime, [arg] {
            auto notifier = std::make_unique<N>();
            static_cast<FamilyArg<Arg> *>(notifier.get())->m_arg.emplace(arg);
            return notifier;
        });
    }
    const std::string &name() const { return m_name; }

private:
    std::string m_name;
    Lifetime m_lifetime;
    std::function<std::string(const Arg &)> m_text;
};

} // namespace state
