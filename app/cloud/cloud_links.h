#pragma once

#include <memory>
#include <string>

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_toast.h"

class CloudVersionStorage;

// The ways of opening an outside link, tried in this order.
enum class UrlLaunchMode { platformDefault, externalApplication, inAppBrowserView };
const char *urlLaunchModeName(UrlLaunchMode mode);

// The URL-opening facility. Both calls may throw; cloudTryOpenUrl catches and logs.
class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    virtual QCoro::Task<bool> canLaunch(QUrl url, UrlLaunchMode mode) = 0;
    virtual QCoro::Task<bool> launch(QUrl url, UrlLaunchMode mode) = 0;
};

// The one in force: the system's handler on this machine (every mode opens the browser) unless a
// test installed another. The caller keeps ownership of an installed one.
UrlLauncher &urlLauncher();
void setUrlLauncher(UrlLauncher *replacement);

// Opens an outside link: each mode after asking whether it can, then each mode without asking;
// false when none opened it. Only http and https addresses are handed over at all; anything else
// is false at once (the caller then offers the address for copying). Never throws.
QCoro::Task<bool> cloudTryOpenUrl(QUrl url);
QCoro::Task<void> cloudCopyUrlToClipboard(QString url);

// The dialog for a link that did not open: the address as selectable text, a close button and a
// copy-link button (which copies, closes and shows the "Link copied" notice). Shown through the
// global state's dialogs (component "CloudOpenUrlFailedDialog"); completes when it closes.
// The notice goes to `toast`.
QCoro::Task<void> cloudShowOpenUrlFailedDialog(QObject *context, CloudToastRef toast, QString url, QString title = {},
                                               QString hint = {});
// What the dialog's copy button does.
QCoro::Task<void> cloudOpenUrlFailedDialogCopy(QObject *context, CloudToastRef toast, QString url);

// The messaging channel and the live-support page: the address of the remote configuration kept
// in `storage` when it is not blank, else the operator's built-in one.
std::string resolveCloudTelegramChannelUrl(const CloudVersionStorage *storage);
std::string getCustomerServiceUrl(const CloudVersionStorage *storage);
// Opens the messaging channel; offers it for copying when it does not open and the context is
// still mounted. Throws when the address is not a valid URL.
QCoro::Task<void> openCloudTelegramChannel(QObject *context, CloudToastRef toast, const CloudVersionStorage *storage);
