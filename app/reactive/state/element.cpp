#include "state/element.h"

#include <algorithm>

#include "common/app_error.h"
#include "state/provider_container.h"
#include "state/ref.h"

namespace state {

void Subscription::close()
{
    if (m_listener && m_listener->element)
        m_listener->element->removeListener(m_listener.get());
    m_listener.reset();
}

ElementBase::ElementBase(ProviderContainer &container, ProviderKey key, std::string name, Lifetime lifetime)
    : m_container(container), m_lifetime(lifetime), m_key(std::move(key)), m_name(std::move(name))
{}

ElementBase::~ElementBase() = default;

void ElementBase::refresh()
{
    if (!m_built) {
        rebuild();
        return;
    }
    if (m_freshness == Freshness::check) {
        // Bring the inputs up to date first; one that really changed marks this element dirty.
        for (std::size_t i = 0; i < m_dependencies.size() && m_freshness == Freshness::check; ++i)
            m_dependencies[i]->dependency->ensureFresh();
        if (m_freshness == Freshness::check) {
            m_freshness = Freshness::clean;
            return;
        }
    }
    rebuild();
}

void ElementBase::invalidate()
{
    markDirty();
    m_container.scheduleFlush();
}

void ElementBase::rebuild()
{
    if (m_building)
        throw AppError("circular dependency on " + m_name);
    // The previous run's record is reused when no Ref of it is left (the common case: a build
    // that did not keep its Ref), so a rebuild allocates nothing for it.
    std::shared_ptr<Computation> previous = endComputation();
    if (previous && previous.use_count() == 1) {
        previous->element = this;
        previous->container = &m_container;
        m_computation = std::move(previous);
    } else {
        m_computation = std::make_shared<Computation>();
        m_computation->element = this;
        m_computation->container = &m_container;
    }
    // The previous run's edges stay in place, dormant, for the build to read again.
    for (auto &edge : m_dependencies)
        edge->dormant = true;
    m_reuseCursor = 0;
    m_reuseEnd = m_dependencies.size();
    m_freshness = Freshness::clean;
    m_building = true;
    Ref ref(*m_computation);
    try {
        runBuild(ref);
    } catch (...) {
        m_building = false;
        m_freshness = Freshness::dirty;
        dropUnmatchedEdges();
        throw;
    }
    m_building = false;
    m_built = true;
    dropUnmatchedEdges();
}

std::shared_ptr<Computation> ElementBase::endComputation()
{
    if (!m_computation)
        return nullptr;
    auto ending = std::move(m_computation);
    ending->element = nullptr;
    // Taken out before running: a disposer may end up here again. Most runs registered nothing.
    std::vector<std::function<void()>> disposers;
    std::vector<Subscription> listens;
    if (!ending->disposers.empty())
        disposers.swap(ending->disposers);
    if (!ending->listens.empty())
        listens.swap(ending->listens);
    listens.clear();
    for (auto &fn : disposers)
        fn();
    return ending;
}

Edge *ElementBase::reuseDependency(const ProviderKey &key)
{
    if (m_reuseCursor == m_reuseEnd)
        return nullptr;
    Edge *edge = m_dependencies[m_reuseCursor].get();
    if (edge->selectionChanged || !(edge->dependency->key() == key)) {
        // The build took another path: what it reads from here on gets new edges.
        dropUnmatchedEdges();
        return nullptr;
    }
    ++m_reuseCursor;
    return edge;
}

void ElementBase::dropUnmatchedEdges()
{
    if (m_reuseCursor == m_reuseEnd)
        return;
    const auto first = m_dependencies.begin() + static_cast<std::ptrdiff_t>(m_reuseCursor);
    const auto last = m_dependencies.begin() + static_cast<std::ptrdiff_t>(m_reuseEnd);
    // Taking an edge off its dependency only queues that dependency's disposal, so the list
    // cannot change under the loop.
    for (auto it = first; it != last; ++it)
        (*it)->dependency->removeDependent(it->get());
    m_dependencies.erase(first, last);
    m_reuseEnd = m_reuseCursor;
}

void ElementBase::addDependency(std::unique_ptr<Edge> edge)
{
    // New edges follow the ones this run has read so far.
    dropUnmatchedEdges();
    edge->dependency->m_dependents.push_back(edge.get());
    m_dependencies.push_back(std::move(edge));
}

void ElementBase::removeDependent(Edge *edge)
{
    auto it = std::find(m_dependents.begin(), m_dependents.end(), edge);
    if (it != m_dependents.end())
        m_dependents.erase(it);
    m_container.releaseIfUnobserved(this);
}

void ElementBase::listenerRemoved()
{
    --m_listenerCount;
    m_container.releaseIfUnobserved(this);
}

void ElementBase::notifyingEnded()
{
    m_container.releaseIfUnobserved(this);
}

void ElementBase::publishChange()
{
    for (std::size_t i = 0; i < m_dependents.size(); ++i) {
        Edge *edge = m_dependents[i];
        if (edge->dormant)
            continue;
        if (!edge->selectionChanged || edge->selectionChanged())
            edge->dependent->markDirty();
    }
    m_container.scheduleFlush();
}

void ElementBase::markDirty()
{
    if (m_freshness == Freshness::dirty) {
        // Left dirty by a build that failed: a new change to its inputs is a new try.
        m_container.markPending(this);
        return;
    }
    const bool wasClean = m_freshness == Freshness::clean;
    m_freshness = Freshness::dirty;
    m_container.markPending(this);
    if (wasClean) {
        for (Edge *edge : m_dependents)
            if (!edge->dormant)
                edge->dependent->markCheck();
    }
}

void ElementBase::markCheck()
{
    if (m_freshness != Freshness::clean)
        return;
    m_freshness = Freshness::check;
    m_container.markPending(this);
    for (Edge *edge : m_dependents)
        if (!edge->dormant)
            edge->dependent->markCheck();
}

void ElementBase::dispose()
{
    auto computation = m_computation;
    endComputation();
    auto dependencies = std::move(m_dependencies);
    m_dependencies.clear();
    m_reuseCursor = m_reuseEnd = 0;
    for (auto &edge : dependencies)
        edge->dependency->removeDependent(edge.get());
    if (computation)
        computation->container = nullptr;
    onDispose();
}

} // namespace state
