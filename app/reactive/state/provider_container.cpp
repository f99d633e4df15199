#include "state/provider_container.h"

#include <algorithm>

#include "common/app_error.h"
#include "common/common_print.h"

namespace state {

namespace {
ProviderContainer *g_global = nullptr;
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides) : m_overrides(std::move(overrides))
{
    for (const auto &o : m_overrides)
        m_overrideIndex[o.key()] = &o;
}

ProviderContainer::~ProviderContainer()
{
    m_destroying = true;
    if (g_global == this)
        g_global = nullptr;
    m_pins.clear();
    // End every build first (timers cancelled, listeners closed), then drop the elements.
    for (auto &[key, element] : m_elements)
        element->dispose();
    m_elements.clear();
}

ProviderContainer *ProviderContainer::global()
{
    return g_global;
}

void ProviderContainer::setGlobal(ProviderContainer *container)
{
    g_global = container;
}

ElementBase *ProviderContainer::elementForBase(const ProviderBase &provider)
{
    if (m_destroying)
        throw AppError("the provider container is being destroyed");
    auto it = m_elements.find(provider.key());
    if (it != m_elements.end())
        return it->second.get();
    auto found = m_overrideIndex.find(provider.key());
    const void *build = found == m_overrideIndex.end() ? nullptr : found->second->build();
    auto element = provider.createElement(*this, build);
    auto *raw = element.get();
    m_elements.emplace(provider.key(), std::move(element));
    return raw;
}

void ProviderContainer::scheduleFlush()
{
    // A flush that is running takes up what its own rebuilds publish: no second one is queued.
    if (m_flushQueued || m_flushing || m_destroying)
        return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(&m_context, [this] { flush(); }, Qt::QueuedConnection);
}

void ProviderContainer::releaseIfUnobserved(ElementBase *element)
{
    if (m_destroying || element->lifetime() != Lifetime::autoDispose || element->observerCount() > 0 ||
        element->m_disposalQueued)
        return;
    element->m_disposalQueued = true;
    m_disposals.push_back(element);
    scheduleFlush();
}

void ProviderContainer::flush()
{
    m_flushQueued = false;
    if (m_flushing || m_destroying)
        return;
    m_flushing = true;
    while (!m_pending.empty() || !m_disposals.empty()) {
        while (!m_pending.empty()) {
            // Swapped with a second list, not moved out: both keep their storage from flush to
            // flush, so an update's marks allocate nothing.
            std::swap(m_pending, m_pendingInFlush);
            for (ElementBase *element : m_pendingInFlush)
                element->m_pendingQueued = false;
            for (ElementBase *element : m_pendingInFlush) {
                // Providers that only others watch are brought up to date by those; ones nobody
                // observes wait for their next read.
                if (!element->hasListeners())
                    continue;
                try {
                    element->ensureFresh();
                } catch (...) {
                    commonPrint().log("[STATE] " + element->name() + ": " + describeException(std::current_exception()));
                }
            }
            m_pendingInFlush.clear();
        }
        auto disposals = std::move(m_disposals);
        m_disposals.clear();
        for (ElementBase *element : disposals) {
            element->m_disposalQueued = false;
            // One whose listeners are being told (a listener ran this flush) is asked again once
            // that round is over.
            if (element->observerCount() == 0 && element->m_notifying == 0)
                disposeElement(element);
        }
    }
    m_flushing = false;
}

void ProviderContainer::disposeElement(ElementBase *element)
{
    auto it = m_elements.find(element->key());
    std::unique_ptr<ElementBase> owned = std::move(it->second);
    m_elements.erase(it);
    if (element->m_pendingQueued)
        m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), element), m_pending.end());
    element->dispose();
    // Disposal may have queued this element again (its last edges went); forget that entry.
    if (element->m_disposalQueued)
        m_disposals.erase(std::remove(m_disposals.begin(), m_disposals.end(), element), m_disposals.end());
}

} // namespace state
