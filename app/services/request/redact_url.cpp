#include "redact_url.h"

std::string redactUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return "<address>";
    // The port stays: two services on one host differ only by it.
    QUrl shown;
    shown.setScheme(url.scheme());
    shown.setHost(url.host(QUrl::FullyDecoded));
    shown.setPort(url.port());
    shown.setPath(url.path(QUrl::FullyDecoded));
    return shown.toString(QUrl::FullyEncoded).toStdString();
}

std::string redactUrl(const QString &url)
{
    return redactUrl(QUrl(url));
}
