#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "state/subscription.h"

namespace state {

class ProviderContainer;
class ElementBase;
class Ref;

enum class Lifetime { keepAlive, autoDispose };

// Identity of a provider: the global (or family) it belongs to and, for a family member, the key
// of its argument.
struct ProviderKey
{
    const void *owner = nullptr;
    std::string arg;
    bool operator==(const ProviderKey &) const = default;
};

struct ProviderKeyHash
{
    std::size_t operator()(const ProviderKey &k) const
    {
        return std::hash<const void *>()(k.owner) ^ (std::hash<std::string>()(k.arg) * 1099511628211ull);
    }
};

// A dependent computation watches a dependency. With a selection, only a change of the selected
// part (compared by value) reaches the dependent.
struct Edge
{
    ElementBase *dependent = nullptr;
    ElementBase *dependency = nullptr;
    std::function<bool()> selectionChanged;
    // A previous run's edge kept for reuse while the dependent rebuilds: it passes no change on
    // until the build has read the dependency again (else that read would dirty the build).
    bool dormant = false;
};

// One run of an element's build: it ends when the element is built again or disposed, and then runs
// what the build registered (disposers, listeners it opened).
struct Computation : std::enable_shared_from_this<Computation>
{
    ElementBase *element = nullptr;         // null once the run is over
    ProviderContainer *container = nullptr; // null once the element is disposed
    std::vector<std::function<void()>> disposers;
    std::vector<Subscription> listens;
    bool alive() const { return element != nullptr; }
};

// The container's record of one provider: its value, who watches it, what it watches.
class ElementBase
{
public:
    ElementBase(ProviderContainer &container, ProviderKey key, std::string name, Lifetime lifetime);
    virtual ~ElementBase();
    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    const std::string &name() const { return m_name; }
    const ProviderKey &key() const { return m_key; }
    Lifetime lifetime() const { return m_lifetime; }
    ProviderContainer &container() const { return m_container; }

    // Builds on first use; recomputes when a watched input changed since the last build.
    void ensureFresh()
    {
        if (m_built && m_freshness == Freshness::clean)
            return;
        refresh();
    }
    // Marks the element for recomputation (Ref::invalidateSelf).
    void invalidate();

    std::size_t observerCount() const { return m_dependents.size() + m_listenerCount; }
    bool hasListeners() const { return m_listenerCount > 0; }
    const std::shared_ptr<Computation> &computation() const { return m_computation; }

    // Graph upkeep used by Ref and the typed elements.
    void addDependency(std::unique_ptr<Edge> edge);
    // During a rebuild: when the build watches, in the same order as its previous run, the
    // provider with this key without a selection, the previous run's edge is kept and its
    // dependency returned (no lookup, no new edge, no change to the dependency's list); otherwise
    // null.
    Edge *reuseDependency(const ProviderKey &key);
    void listenerAdded() { ++m_listenerCount; }
    void listenerRemoved();
    virtual void removeListener(ListenerBase *listener) = 0;

protected:
    virtual void runBuild(Ref &ref) = 0;
    // Called by a typed element after its value changed: dirties the dependents whose selection
    // changed and queues a flush of the container.
    void publishChange();
    // The element goes away: fail waiters, drop listeners.
    virtual void onDispose() {}
    // The outermost round of telling ended with listeners closed meanwhile: the element may now be
    // unobserved (its disposal waited for the round).
    void notifyingEnded();

    // Rounds of telling listeners in progress (nested when a listener assigns again). While one
    // runs, the list of listeners keeps its shape and the element is not disposed: the one being
    // told runs out of that list.
    int m_notifying = 0;
    bool m_closedWhileNotifying = false;

private:
    friend class ProviderContainer;
    enum class Freshness { clean, check, dirty };

    void refresh();
    void rebuild();
    void markDirty();
    void markCheck();
    // Ends the current run (its disposers run, its listeners close); gives its record back.
    std::shared_ptr<Computation> endComputation();
    // The previous run's edges that the build did not read again are taken off their dependencies.
    void dropUnmatchedEdges();
    void dispose();
    void removeDependent(Edge *edge);

    // What an update touches comes first, the identity last: an update walks many elements and
    // reads only their first cache lines.
    ProviderContainer &m_container;
    Lifetime m_lifetime;
    Freshness m_freshness = Freshness::clean;
    bool m_built = false;
    bool m_building = false;
    // Queued in the container's disposal list: an element is listed there at most once, because a
    // second entry would be a dangling pointer once the first one disposed it.
    bool m_disposalQueued = false;
    // Listed in the container's pending list (at most once).
    bool m_pendingQueued = false;
    std::size_t m_listenerCount = 0;
    std::vector<Edge *> m_dependents;
    // While a rebuild runs, the previous run's edges not yet read again stay where they were, in
    // [m_reuseCursor, m_reuseEnd) (dormant); the ones before the cursor belong to the new run.
    std::vector<std::unique_ptr<Edge>> m_dependencies;
    std::size_t m_reuseCursor = 0;
    std::size_t m_reuseEnd = 0;
    std::shared_ptr<Computation> m_computation;
    ProviderKey m_key;
    std::string m_name;
};

// A typed listener: told (previous, next) on every published change; previous is null for the
// immediate call.
template<typename T>
struct Listener final : ListenerBase
{
    std::function<void(const T *, const T &)> fn;
};

// An element holding a value of type T.
template<typename T>
class Element : public ElementBase
{
public:
    using ElementBase::ElementBase;

    const T &value()
    {
        ensureFresh();
        return *m_value;
    }
    // The value as it stands, without recomputing; null before the first build.
    const T *current() const { return m_value ? &*m_value : nullptr; }

    // Sets the value; watchers and listeners hear of it only when `changed(old, next)`.
    template<typename Changed>
    void assign(T next, Changed &&changed)
    {
        if (!m_value) {
            m_value.emplace(std::move(next));
            return;
        }
        if (!changed(*m_value, next))
            return;
        std::optional<T> previous(std::move(m_value));
        m_value = std::move(next);
        publishChange();
        notifyListeners(&*previous);
    }

    // Edits the value where it stands; edit(T &) -> bool says whether it changed anything. A change
    // is published like an assignment, but listeners get no previous value: none is kept.
    template<typename Edit>
    void edit(Edit &&edit)
    {
        if (!m_value || !edit(*m_value))
            return;
        publishChange();
        notifyListeners(nullptr);
    }

    std::shared_ptr<Listener<T>> addListener(std::function<void(const T *, const T &)> fn)
    {
        auto listener = std::make_shared<Listener<T>>();
        listener->element = this;
        listener->fn = std::move(fn);
        m_listeners.push_back(listener);
        listenerAdded();
        return listener;
    }
    void removeListener(ListenerBase *listener) override
    {
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
            if (it->get() == listener) {
                (*it)->element = nullptr;
                // While listeners are being told, the list keeps its shape; closed ones go after.
                if (m_notifying > 0)
                    m_closedWhileNotifying = true;
                else
                    m_listeners.erase(it);
                listenerRemoved();
                return;
            }
        }
    }

protected:
    void onDispose() override
    {
        for (auto &listener : m_listeners)
            listener->element = nullptr;
        m_listeners.clear();
    }

private:
    void notifyListeners(const T *previous)
    {
        if (m_listeners.empty())
            return;
        // A listener may close itself or others, open new ones, or assign again. The listeners
        // there when telling began are told, in order, skipping the ones closed meanwhile; closed
        // entries stay in place until the outermost round of telling ends (no copy of the list).
        ++m_notifying;
        const std::size_t count = m_listeners.size();
        for (std::size_t i = 0; i < count && i < m_listeners.size(); ++i) {
            // Not copied for the call: the list still owns it when it closes itself, and the
            // element is not disposed during a round, so nothing frees it under its own call.
            Listener<T> &listener = *m_listeners[i];
            if (listener.active())
                listener.fn(previous, *m_value);
        }
        if (--m_notifying == 0 && m_closedWhileNotifying) {
            m_closedWhileNotifying = false;
            std::erase_if(m_listeners, [](const auto &listener) { return !listener->active(); });
            notifyingEnded();
        }
    }

    std::optional<T> m_value;
    std::vector<std::shared_ptr<Listener<T>>> m_listeners;
};

} // namespace state
