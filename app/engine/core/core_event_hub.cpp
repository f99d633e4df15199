#include "core_event_hub.h"

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QMetaObject>

#include "common/app_error.h"
#include "common/common_print.h"

namespace {
// Lines of core events reach the console in every build.
void consoleLine(const std::string &text)
{
    commonPrint().log(text);
    if constexpr (!CommonPrint::writesToConsole()) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
}

std::string requireText(const Json &data, const char *type)
{
    if (!data.is_string())
        throw AppError(std::string("\"") + type + "\" event data is not text");
    return data.get<std::string>();
}
} // namespace

void CoreEventHub::sendEvent(CoreEvent event)
{
    m_queue.push_back(std::move(event));
    // One posted delivery per event keeps them in order and never runs a listener inside the
    // sender's own call.
    QMetaObject::invokeMethod(
        &m_context, [this]() { deliverNext(); }, Qt::QueuedConnection);
}

void CoreEventHub::deliverNext()
{
    if (m_queue.empty())
        return;
    CoreEvent event = std::move(m_queue.front());
    m_queue.erase(m_queue.begin());
    dispatch(std::move(event));
}

void CoreEventHub::addListener(CoreEventListener *listener)
{
    m_listeners.push_back(listener);
}

void CoreEventHub::removeListener(CoreEventListener *listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

QCoro::Task<void> CoreEventHub::dispatch(CoreEvent event)
{
    const auto listeners = m_listeners;
    for (CoreEventListener *listener : listeners) {
        // A listener removed while an earlier handler of this pass waited may already be
        // destroyed; a listener added meanwhile still waits for the next event.
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
            continue;
        try {
            co_await callListener(listener, event);
        } catch (...) {
            consoleLine("[CORE_EVENT] dispatch failed: " + describeException(std::current_exception()) );
        }
    }
}

QCoro::Task<void> CoreEventHub::callListener(CoreEventListener *listener, const CoreEvent &event)
{
    switch (event.type) {
    case CoreEventType::log:
        co_await listener->onLog(fromJson<Log>(event.data));
        break;
    case CoreEventType::delay:
        co_await listener->onDelay(fromJson<Delay>(event.data));
        break;
    case CoreEventType::request:
        co_await listener->onRequest(fromJson<TrackerInfo>(event.data));
        break;
    case CoreEventType::loaded:
        co_await listener->onLoaded(requireText(event.data, "loaded"));
        break;
    case CoreEventType::crash:
        co_await listener->onCrash(requireText(event.data, "crash"));
        break;
    }
}
