#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// What the control channel needs of the privileged helper service: whether it is installed for the
// helper beside the host, running and passing its check, and asking it to start or stop the core.
// None of these ever fails: every problem is answered with false.
class HelperServiceClient
{
public:
    virtual ~HelperServiceClient() = default;

    // True only when the service is registered for our helper, running, and answers its check
    // with the digest of the core beside the host; this alone chooses a start through it.
    virtual QCoro::Task<bool> checkIsAdmin() = 0;
    // Asks the service to start the core with the given argument; true when it accepted.
    virtual QCoro::Task<bool> startCoreByHelper(QString arg) = 0;
    virtual QCoro::Task<bool> stopCoreByHelper() = 0;
};

// The client used while no helper service exists on this machine.
class AbsentHelperServiceClient final : public HelperServiceClient
{
public:
    QCoro::Task<bool> checkIsAdmin() override { co_return false; }
    QCoro::Task<bool> startCoreByHelper(QString) override { co_return false; }
    QCoro::Task<bool> stopCoreByHelper() override { co_return false; }
};
