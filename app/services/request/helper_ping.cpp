/*
 * Decides whether the helper counts as present: the request layer's ping must succeed first, and
 * then the listener check, if one is set, must confirm who holds the port. A process-wide pointer
 * names the ping in use, and setHelperPing has to fill it before helperPing is called.
 */
#include "request/helper_ping.h"

#include "common/app_error.h"
#include "common/app_path.h"
#include "common/common_print.h"
#include "request/helper_listener_owner.h"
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
    bool owned = false;
    try {
        // A check that throws leaves owned false, so the helper counts as absent and the error
        // does not reach the caller.
        owned = co_await m_listenerCheck();
    } catch (...) {
    }
    if (!owned) {
        commonPrint().log("Privileged helper treated as absent: the process listening on its port is not the "
                          "registered helper");
    }
    co_return owned;
}

namespace {

// Wraps a value already known in a task, so that a synchronous check fits the ListenerCheck type.
QCoro::Task<bool> ready(bool value)
{
    co_return value;
}

} // namespace

RequestHelperPing::ListenerCheck RequestHelperPing::registeredHelperCheck(std::function<int()> port, std::function<QString()> helperPath)
{
    // Not a coroutine itself: the check runs at once and the closure is never read after it.
    return [port = std::move(port), helperPath = std::move(helperPath)]() {
        HelperListener::Registration registration;
        registration.executable = (helperPath ? helperPath() : appPath().helperPath()).toStdString();
        registration.serviceName = "VantorHelperService";
        // The port function is called at each check, so a port that changes later is still
        // followed.
        const int listening = port ? port() : Request::kHelperPort;
        return ready(HelperListener::ownerOf(listening, registration) == HelperListener::Owner::helper);
    };
}

namespace {
HelperPing *g_installed = nullptr;
} // namespace

HelperPing &helperPing()
{
    if (!g_installed)
        throw AppError("No helper ping is installed");
    return *g_installed;
}

void setHelperPing(HelperPing *installed)
{
    g_installed = installed;
}
