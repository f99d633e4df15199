/*
 * Answers whether the helper responds, and lets an optional listener check veto a successful ping;
 * a replacement can stand in for the standard instance.
 */
#include "request/helper_ping.h"

#include "request/request.h"

RequestHelperPing::RequestHelperPing(Request &request, ListenerCheck listenerCheck)
    : m_request(request), m_listenerCheck(std::move(listenerCheck))
{
}

QCoro::Task<bool> RequestHelperPing::ping()
{
    if (!co_await m_request.pingHelper())
        co_return false;
    if (!m_listenerCheck)
        co_return true;
    // Stays false when the check throws, so a failed check counts as not owned.
    bool owned = false;
    try {
        owned = co_await m_listenerCheck();
    } catch (...) {
    }
    co_return owned;
}

namespace {
HelperPing *g_override = nullptr;
} // namespace

HelperPing &helperPing()
{
    if (g_override)
        return *g_override;
    static RequestHelperPing standard(request());
    return standard;
}

void setHelperPing(HelperPing *replacement)
{
    g_override = replacement;
}
