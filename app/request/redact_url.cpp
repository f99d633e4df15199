/*
 * Reduces an address to scheme, host and path, leaving out user information, port, query and
 * fragment.
 */
#include "redact_url.h"

std::string redactUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return "<address>";
    QString text = url.scheme() + "://" + url.host(QUrl::FullyEncoded) + url.path(QUrl::FullyEncoded);
    return text.toStdString();
}

std::string redactUrl(const QString &url)
{
    return redactUrl(QUrl(url));
}
