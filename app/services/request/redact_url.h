#pragma once

#include <string>

#include <QString>
#include <QUrl>

// Subscription addresses carry the user's token in the query, the user info or the fragment; log
// lines and error texts show an address only as scheme, host, port and path.
std::string redactUrl(const QUrl &url);
std::string redactUrl(const QString &url);
