#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

#include "common/app_error.h"
#include "common/completer.h"
#include "state/provider_container.h"

namespace state {

// The data of a provider whose value is an AsyncValue: the current data, or the next data or
// error while it loads. Listening keeps the provider alive until then; nothing depends on it.
template<typename P>
auto dataOf(ProviderContainer &container, P provider) -> QCoro::Task<typename P::Value::Data>
{
    using D = typename P::Value::Data;
    Completer<D> done;
    const Subscription subscription = container.listen(
        provider,
        [done](const typename P::Value &next) mutable {
            if (next.isLoading() || done.isCompleted())
                return;
            if (next.hasData())
                done.complete(*next.valueOrNull());
            else
                done.completeError(next.error());
        },
        true);
    auto waiting = done.future();
    D data = co_await waiting;
    co_return data;
}

// Handed to every build: reads, watches and listens to other providers on behalf of one run of the
// build. Once that run is over (the provider was built again or disposed), watching adds no
// dependency and listening opens nothing; a provider that was disposed cannot be used at all.
class Ref
{
public:
    // A copy keeps the run's record alive (a build may keep its Ref past its end, e.g. across an
    // await) and can always tell whether that run is over.
    Ref(const Ref &o) : m_run(o.m_run), m_owner(o.owner()) {}
    Ref(Ref &&o) : m_run(o.m_run), m_owner(o.m_owner ? std::move(o.m_owner) : o.owner()) {}
    Ref &operator=(const Ref &o)
    {
        if (this != &o) {
            m_owner = o.owner();
            m_run = o.m_run;
        }
        return *this;
    }
    Ref &operator=(Ref &&o)
    {
        if (this != &o) {
            m_owner = o.m_owner ? std::move(o.m_owner) : o.owner();
            m_run = o.m_run;
        }
        return *this;
    }

    bool mounted() const { return m_run->alive(); }
    // The element of the run in force (null once it is over).
    ElementBase *element() const { return m_run->element; }
    ProviderContainer &container() const
    {
        if (!m_run->container)
            throw AppError("the provider was disposed");
        return *m_run->container;
    }

    // The value, and a dependency: this provider is recomputed when it changes.
    template<typename P>
    typename P::Value watch(const P &provider) const
    {
        ProviderContainer &owner = container();
        // A rebuild watching what its previous run watched keeps that edge.
        if (mounted()) {
            if (Edge *kept = m_run->element->reuseDependency(provider.key())) {
                typename P::Value value = static_cast<typename P::ElementType *>(kept->dependency)->value();
                kept->dormant = false;
                return value;
            }
        }
        auto *element = owner.elementFor(provider);
        typename P::Value value = element->value();
        depend(element, nullptr);
        return value;
    }

    // The selected part of the value, and a dependency on that part only (compared by value).
    template<typename P, typename F>
    auto watch(const P &provider, F select) const
    {
        using T = typename P::Value;
        using S = std::decay_t<std::invoke_result_t<F &, const T &>>;
        auto *element = container().elementFor(provider);
        S selected = select(element->value());
        if (mounted()) {
            depend(element, [element, select = std::move(select), last = selected]() mutable {
                S next = select(*element->current());
                if (next == last)
                    return false;
                last = std::move(next);
                return true;
            });
        }
        return selected;
    }

    // The value, without a dependency.
    template<typename P>
    typename P::Value read(const P &provider) const
    {
        return container().read(provider);
    }

    template<typename P>
    typename P::NotifierType &notifier(const P &provider) const
    {
        return container().notifier(provider);
    }

    // A listener that lives as long as this run of the build.
    template<typename P, typename F>
    void listen(const P &provider, F callback, bool fireImmediately = false) const
    {
        auto subscription = container().listen(provider, std::move(callback), fireImmediately);
        if (mounted())
            m_run->listens.push_back(std::move(subscription));
    }

    // Waits for the data of a provider whose value is an AsyncValue (the current data, or the next
    // data or error while it loads) and depends on it: a new value recomputes this provider.
    template<typename P>
    auto future(P provider) const -> QCoro::Task<typename P::Value::Data>
    {
        const auto current = watch(provider);
        if (current.hasData())
            co_return *current.valueOrNull();
        if (current.hasError())
            std::rethrow_exception(current.error());
        auto waiting = dataOf(container(), std::move(provider));
        co_return co_await std::move(waiting);
    }

    // Runs when this run of the build ends (rebuild or disposal).
    void onDispose(std::function<void()> fn) const
    {
        if (mounted())
            m_run->disposers.push_back(std::move(fn));
        else
            fn();
    }

    // Makes the provider compute again (at the next read or flush).
    void invalidateSelf() const
    {
        if (mounted())
            m_run->element->invalidate();
    }

private:
    void depend(ElementBase *element, std::function<bool()> selectionChanged) const
    {
        if (!mounted())
            return;
        auto edge = std::make_unique<Edge>();
        edge->dependent = m_run->element;
        edge->dependency = element;
        edge->selectionChanged = std::move(selectionChanged);
        m_run->element->addDependency(std::move(edge));
    }

    friend class ElementBase;
    // The Ref handed to a build: the element holds the run's record for the whole call, so this one
    // does not share its ownership (no reference count touched per rebuild). Copies own it.
    explicit Ref(Computation &run) : m_run(&run) {}
    std::shared_ptr<Computation> owner() const { return m_owner ? m_owner : m_run->shared_from_this(); }

    Computation *m_run = nullptr;
    std::shared_ptr<Computation> m_owner;
};

} // namespace state
