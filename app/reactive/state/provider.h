/*
 * Turns build functions into providers, one at a time or one per argument. A provider is only a
 * descriptor: the container looks up its key and, when it has no element yet, calls createElement,
 * which picks the provider's own build or the container's override. The element runs that build
 * with a Ref and hands the result to assign. Keys carry the address of the provider or family that
 * made them, so two separately constructed providers never share state, even under one name.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "state/arg_text.h"
#include "state/ref.h"

namespace state {

// A provider computed from others: recomputed when a watched value (or selection) changes, and
// published only when the result differs by value.
template<typename T>
class ComputedElement final : public Element<T>
{
public:
    using BuildFn = std::function<T(Ref &)>;
    ComputedElement(ProviderContainer &container, const ProviderBase &provider, std::shared_ptr<const BuildFn> build)
        : Element<T>(container, provider.key(), provider.name(), provider.lifetime()), m_build(std::move(build))
    {}

protected:
    void runBuild(Ref &ref) override
    {
        // The lambda answers "publish?", hence the negation: a rebuild that goes from 3 to 3
        // yields false. T needs operator==.
        this->assign((*m_build)(ref), [](const T &a, const T &b) { return !(a == b); });
    }

private:
    std::shared_ptr<const BuildFn> m_build;
};

// A provider whose element runs one build function; an override in a container replaces that
// function for the elements it makes. The element kind E names the build's signature.
template<typename E>
class BuiltProvider : public ProviderBase
{
public:
    using ElementType = E;
    using BuildFn = typename E::BuildFn;

    BuiltProvider(std::string name, BuildFn build, Lifetime lifetime = Lifetime::autoDispose)
        : ProviderBase(ProviderKey{this, {}}, std::move(name), lifetime)
        , m_build(std::make_shared<const BuildFn>(std::move(build)))
    {}
    BuiltProvider(ProviderKey key, std::string name, Lifetime lifetime, std::shared_ptr<const BuildFn> build)
        : ProviderBase(std::move(key), std::move(name), lifetime), m_build(std::move(build))
    {}
    // A copy keeps the original's key instead of taking its own address, so both reach the same
    // element.
    BuiltProvider(const BuiltProvider &o) : ProviderBase(o), m_build(o.m_build) {}

    Override overrideWithBuild(BuildFn build) const
    {
        return Override(this->key(), this->name(), std::make_shared<const BuildFn>(std::move(build)));
    }

    std::unique_ptr<ElementBase> createElement(ProviderContainer &container, const void *override) const override
    {
        // The cast is unchecked: the pointer must refer to this provider type's BuildFn. An
        // override is copied, so the element owns its build.
        auto build = override ? std::make_shared<const BuildFn>(*static_cast<const BuildFn *>(override)) : m_build;
        return std::make_unique<ElementType>(container, *this, std::move(build));
    }

private:
    std::shared_ptr<const BuildFn> m_build;
};

template<typename T>
class Provider : public BuiltProvider<ComputedElement<T>>
{
public:
    using Value = T;
    using BuiltProvider<ComputedElement<T>>::BuiltProvider;

    Override overrideWithValue(T value) const
    {
        return this->overrideWithBuild([value = std::move(value)](Ref &) { return value; });
    }
};

// A computed provider per argument.
template<typename T, typename A>
class ProviderFamily
{
public:
    using Arg = A;
    using Member = Provider<T>;
    using BuildFn = std::function<T(Ref &, const A &)>;

    ProviderFamily(std::string name, BuildFn build, Lifetime lifetime = Lifetime::autoDispose,
                   std::function<std::string(const A &)> text = {})
        : m_name(std::move(name)), m_build(std::move(build)), m_lifetime(lifetime), m_text(std::move(text))
    {}
    // A copy would have another address, and so other keys for equal arguments.
    ProviderFamily(const ProviderFamily &) = delete;

    Member operator()(const A &arg) const
    {
        const std::string text = m_text ? m_text(arg) : argText(arg);
        // Holds the argument by value but m_build by address, so the family must outlive its
        // members and their elements.
        auto build = std::make_shared<const typename Member::BuildFn>(
            [fn = &m_build, arg](Ref &ref) { return (*fn)(ref, arg); });
        // Identity comes from argKey; the text only shapes the name, as "user" with text "7" gives
        // "user(7)".
        return Member(ProviderKey{this, argKey(arg)}, m_name + "(" + text + ")", m_lifetime, std::move(build));
    }
    const std::string &name() const { return m_name; }

private:
    std::string m_name;
    BuildFn m_build;
    Lifetime m_lifetime;
    std::function<std::string(const A &)> m_text;
};

} // namespace state
