#pragma once

#include <map>
#include <optional>
#include <string>

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include "request/http_error.h"
#include "request/http_response.h"

// How an ended transfer becomes HttpClient's answer or HttpError, whichever way it was read: the
// transfer's end is told in the terms of Qt's replies.
namespace HttpFailure {

std::string kindText(HttpErrorKind kind, const QUrl &url);
// The text of a failure of one kind; a refused size names the limit.
std::string failureText(HttpErrorKind kind, const QUrl &url, std::optional<qint64> limit);

struct Ended
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // The answer's status, when one arrived.
    std::optional<int> status;
    HttpResponse response;
};

// The response of a transfer that succeeded; throws the HttpError of one that did not. decisions:
// the proxy chosen for each address in flight, to tell a refused proxy from a refused server.
HttpResponse conclude(Ended ended, const QUrl &url, const std::map<QString, QNetworkProxy> &decisions);

} // namespace HttpFailure
