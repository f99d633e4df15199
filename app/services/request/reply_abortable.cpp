/*
 * Tells whether a reply still runs without error; null gives false.
 */
#include "reply_abortable.h"

#include <QNetworkReply>

bool replyAbortable(const QNetworkReply *reply)
{
    return reply && !reply->isFinished() && reply->error() == QNetworkReply::NoError;
}
