/*
 * Passes an address to the desktop only after isOpenable accepts it; a refused one is logged in
 * redacted form.
 */
#include "request/external_url.h"

#include <QDesktopServices>

#include "common/common_print.h"
#include "request/redact_url.h"

namespace ExternalUrl {

bool isOpenable(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == "http" || scheme == "https";
}

bool open(const QString &url)
{
    // Strict mode makes a malformed address invalid instead of repairing it, so isOpenable rejects
    // it.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isOpenable(parsed)) {
        commonPrint().log("Refused to open address: " + redactUrl(parsed));
        return false;
    }
    return QDesktopServices::openUrl(parsed);
}

} // namespace ExternalUrl
