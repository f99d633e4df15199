/*
 * Brings results that arrive later into the provider graph as AsyncValue states. A build first
 * sets loading with the value of before, then starts its coroutine or listens to its stream; what
 * comes back goes through setAsync, which decides whether watchers hear of it. Late results reach
 * the element only through the Ref of the run that asked for them, and are ignored once that run
 * is over. The families make one such provider per argument, sharing the family's build function.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "common/completer.h"
#include "state/arg_text.h"
#include "state/async_value.h"
#include "state/provider.h"
#include "state/ref.h"
#include "state/stream.h"

namespace state {

// An element whose value is an AsyncValue<T>.
template<typename T>
class AsyncElement : public Element<AsyncValue<T>>
{
public:
    AsyncElement(ProviderContainer &container, const ProviderBase &provider, bool identityPublish)
        : Element<AsyncValue<T>>(container, provider.key(), provider.name(), provider.lifetime())
        , m_identityPublish(identityPublish)
    {}

    // The first state is only stored; a later one is published when it differs. With
    // m_identityPublish the StateEq rule decides, otherwise plain ==, by which an equal collection
    // is no difference.
    void setAsync(AsyncValue<T> next)
    {
        this->assign(std::move(next), [this](const AsyncValue<T> &a, const AsyncValue<T> &b) {
            return m_identityPublish ? !StateEq<AsyncValue<T>>::equal(a, b) : !(a == b);
        });
    }

    // Reads the state as it stands, because value() during the first build would ask for that same
    // build again. The value survives a chain of states: data 5, loading with 5, failure with 5.
    std::optional<T> previousValue() const
    {
        const AsyncValue<T> *current = this->current();
        return current ? current->valueOrNone() : std::nullopt;
    }

private:
    bool m_identityPublish;
};

// A provider whose build is a coroutine. Each run of the build is one generation: when an input
// changes while it waits, a new run starts and the result of the old one is dropped.
template<typename T>
class FutureElement final : public AsyncElement<T>
{
public:
    using BuildFn = std::function<QCoro::Task<T>(Ref)>;
    FutureElement(ProviderContainer &container, const ProviderBase &provider, std::shared_ptr<const BuildFn> build)
        : AsyncElement<T>(container, provider, false), m_build(std::move(build))
    {}

protected:
    void runBuild(Ref &ref) override
    {
        // Set before the coroutine starts: it may finish without waiting, and if it does wait,
        // value() already needs a state to return.
        this->setAsync(AsyncValue<T>::loading(this->previousValue()));
        drive(m_build, ref);
    }

private:
    // Static, with the build function and the Ref held by value in the coroutine frame, because
    // the element can be gone before the wait ends.
    static QCoro::Task<void> drive(std::shared_ptr<const BuildFn> build, Ref ref)
    {
        // Both outcomes are kept until the mounted check, so a late error is dropped like a late
        // value.
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await (*build)(ref));
        } catch (...) {
            error = std::current_exception();
        }
        if (!ref.mounted())
            co_return; // superseded by a newer run, or disposed
        auto *self = static_cast<FutureElement *>(ref.element());
        if (error)
            self->setAsync(AsyncValue<T>::failure(error, self->previousValue()));
        else
            self->setAsync(AsyncValue<T>::data(std::move(*value)));
    }

    std::shared_ptr<const BuildFn> m_build;
};

template<typename T>
class AsyncProvider : public BuiltProvider<FutureElement<T>>
{
public:
    using Data = T;
    using Value = AsyncValue<T>;
    using BuiltProvider<FutureElement<T>>::BuiltProvider;
};

template<typename T, typename A>
class AsyncProviderFamily
{
public:
    using Arg = A;
    using Member = AsyncProvider<T>;
    using BuildFn = std::function<QCoro::Task<T>(Ref, A)>;

    AsyncProviderFamily(std::string name, BuildFn build, Lifetime lifetime = Lifetime::autoDispose)
        : m_name(std::move(name)), m_build(std::move(build)), m_lifetime(lifetime)
    {}
    // Members carry this object's address in their key, so a copy would give the same argument a
    // different identity.
    AsyncProviderFamily(const AsyncProviderFamily &) = delete;

    Member operator()(const A &arg) const
    {
        // Points at the family's own function instead of copying it, so the family has to outlive
        // its members.
        auto build = std::make_shared<const typename Member::BuildFn>(
            [fn = &m_build, arg](Ref ref) { return (*fn)(std::move(ref), arg); });
        // For an optional text, an absent one and the text "null" both show as (null) in the name,
        // but their keys differ.
        return Member(ProviderKey{this, argKey(arg)}, m_name + "(" + argText(arg) + ")", m_lifetime, std::move(build));
    }

private:
    std::string m_name;
    BuildFn m_build;
    Lifetime m_lifetime;
};

// A provider fed by a stream; each delivered value becomes its data (a delivered collection is a new
// object and is always published).
template<typename T>
class StreamElement final : public AsyncElement<T>
{
public:
    using BuildFn = std::function<std::shared_ptr<Stream<T>>(Ref &)>;
    StreamElement(ProviderContainer &container, const ProviderBase &provider, std::shared_ptr<const BuildFn> build)
        : AsyncElement<T>(container, provider, true), m_build(std::move(build))
    {}

protected:
    void runBuild(Ref &ref) override
    {
        this->setAsync(AsyncValue<T>::loading(this->previousValue()));
        std::shared_ptr<Stream<T>> stream = (*m_build)(ref);
        auto stop = stream->listen(
            [ref](const T &value) {
                if (ref.mounted())
                    static_cast<StreamElement *>(ref.element())->setAsync(AsyncValue<T>::data(value));
            },
            [ref](std::exception_ptr error) {
                if (!ref.mounted())
                    return;
                auto *self = static_cast<StreamElement *>(ref.element());
                self->setAsync(AsyncValue<T>::failure(error, self->previousValue()));
            });
        // Runs when this run ends, before the next build, so the old stream is stopped before a
        // new one is opened. Capturing the stream keeps it alive until then.
        ref.onDispose([stream, stop] { stop(); });
    }

private:
    std::shared_ptr<const BuildFn> m_build;
};

template<typename T>
class StreamProvider : public BuiltProvider<StreamElement<T>>
{
public:
    using Data = T;
    using Value = AsyncValue<T>;
    using BuiltProvider<StreamElement<T>>::BuiltProvider;
};

template<typename T, typename A>
class StreamProviderFamily
{
public:
    using Arg = A;
    using Member = StreamProvider<T>;
    using BuildFn = std::function<std::shared_ptr<Stream<T>>(Ref &, const A &)>;

    StreamProviderFamily(std::string name, BuildFn build, Lifetime lifetime = Lifetime::autoDispose)
        : m_name(std::move(name)), m_build(std::move(build)), m_lifetime(lifetime)
    {}
    StreamProviderFamily(const StreamProviderFamily &) = delete;

    Member operator()(const A &arg) const
    {
        // The argument is copied in, because the build runs again on later rebuilds.
        auto build = std::make_shared<const typename Member::BuildFn>(
            [fn = &m_build, arg](Ref &ref) { return (*fn)(ref, arg); });
        return Member(ProviderKey{this, argKey(arg)}, m_name + "(" + argText(arg) + ")", m_lifetime, std::move(build));
    }

private:
    std::string m_name;
    BuildFn m_build;
    Lifetime m_lifetime;
};

} // namespace state
