#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_toast.h"

class CloudRequest;

// The checkout of an order shared by the order list and the plan details page: the payment
// address from the server, shown in the payment window (or the browser when no window can be
// opened), and the return addresses the payment page goes to when it is done.
enum class CloudPaymentReturn { none, succeeded, failed };

// What an address the payment window is about to load says of the payment. Failure addresses
// count only when the caller watches them.
CloudPaymentReturn cloudPaymentReturnOf(const QString &address, bool watchFailure);

struct CloudCheckoutHooks
{
    // The window reached the success address, or the order was settled without a payment page.
    std::function<void()> succeeded;
    // The window reached a failed or closed trade (not watched when empty).
    std::function<void()> failed;
};

// Asks the cloud client for the payment address of the order with the method and opens it. The
// context is the notices' context (on `toast`): once it is gone nothing more is shown or called.
// Errors (no client among them) end in a notice. Completes once the window is open (it does not
// wait for the payment).
QCoro::Task<void> cloudCheckout(QObject *context, CloudRequest *cloud, CloudToastRef toast, std::string tradeNo,
                                std::string methodId, CloudCheckoutHooks hooks);
