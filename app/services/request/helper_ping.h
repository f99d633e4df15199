#pragma once

#include <functional>

#include <QString>

#include <qcoro/qcorotask.h>

class Request;

// Whether the helper service on its loopback port may be trusted to start the core. A ping answer
// alone can come from any process that holds the port, so the answer is joined with a check that
// the listener belongs to the registered helper.
class HelperPing
{
public:
    virtual ~HelperPing() = default;
    virtual QCoro::Task<bool> ping() = 0;
};

// Request::pingHelper (the core digest) and then, when one is set, the listener check. A listener
// that is not the registered helper makes the helper count as absent, with a log line saying so.
class RequestHelperPing final : public HelperPing
{
public:
    using ListenerCheck = std::function<QCoro::Task<bool>()>;

    explicit RequestHelperPing(Request &request, ListenerCheck listenerCheck = {});
    void setListenerCheck(ListenerCheck check) { m_listenerCheck = std::move(check); }

    QCoro::Task<bool> ping() override;

    // The check that whoever listens on the helper port (default Request::kHelperPort) is the
    // registered helper: the executable at `helperPath` (default: the helper beside the host) or,
    // on Windows, the process of the registered service.
    static ListenerCheck registeredHelperCheck(std::function<int()> port = {}, std::function<QString()> helperPath = {});

private:
    Request &m_request;
    ListenerCheck m_listenerCheck;
};

// The ping installed: the application services' (a RequestHelperPing on their HTTP layer with the
// registered-helper check) for their life, or a test's. Throws AppError when none is.
HelperPing &helperPing();
// The caller keeps ownership; nullptr removes it.
void setHelperPing(HelperPing *installed);
