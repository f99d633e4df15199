#pragma once

#include <functional>
#include <map>
#include <string>

#include <QVariant>

#include "state/provider_container.h"
#include "state/variant_converter.h"

namespace state {

// Providers that QML may watch, by their global's name. A family takes its argument as a QVariant
// read with the argument type's JSON reader. Notifier providers also accept an assignment from QML
// (view-local state such as a search text or a selection).
class ProviderRegistry
{
public:
    using Callback = std::function<void(const QVariant &)>;
    struct Entry
    {
        std::function<Subscription(ProviderContainer &, const QVariant &arg, Callback)> watch;
        std::function<void(ProviderContainer &, const QVariant &arg, const QVariant &value)> assign;
    };

    static ProviderRegistry &instance();

    // Watched only.
    template<typename P>
    void add(const P &provider)
    {
        Entry entry;
        entry.watch = [provider](ProviderContainer &c, const QVariant &, Callback cb) {
            return watchMember(c, provider, std::move(cb));
        };
        m_entries[provider.name()] = std::move(entry);
    }

    // Watched and assigned (a notifier provider whose state QML sets).
    template<typename P>
    void addWritable(const P &provider)
    {
        add(provider);
        m_entries[provider.name()].assign = [provider](ProviderContainer &c, const QVariant &, const QVariant &value) {
            c.notifier(provider).setState(fromVariant<typename P::Value>(value));
        };
    }

    template<typename F>
    void addFamily(const F &family)
    {
        using Arg = typename F::Arg;
        Entry entry;
        entry.watch = [&family](ProviderContainer &c, const QVariant &arg, Callback cb) {
            return watchMember(c, family(fromVariant<Arg>(arg)), std::move(cb));
        };
        m_entries[family.name()] = std::move(entry);
    }

    template<typename F>
    void addWritableFamily(const F &family)
    {
        using Arg = typename F::Arg;
        using Member = typename F::Member;
        addFamily(family);
        m_entries[family.name()].assign = [&family](ProviderContainer &c, const QVariant &arg, const QVariant &value) {
            c.notifier(family(fromVariant<Arg>(arg))).setState(fromVariant<typename Member::Value>(value));
        };
    }

    const Entry *find(const std::string &name) const
    {
        auto it = m_entries.find(name);
        return it == m_entries.end() ? nullptr : &it->second;
    }

private:
    template<typename P>
    static Subscription watchMember(ProviderContainer &c, const P &provider, Callback cb)
    {
        return c.listen(
            provider, [cb = std::move(cb)](const typename P::Value &value) { cb(toVariant(value)); }, true);
    }

    std::map<std::string, Entry> m_entries;
};

} // namespace state
