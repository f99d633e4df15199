#pragma once

class QNetworkReply;

// Whether aborting the reply is still due: it neither finished nor failed. A failed reply only
// waits to report its end, and Qt takes an abort of it as a second error ("this method must only
// be called once").
bool replyAbortable(const QNetworkReply *reply);
