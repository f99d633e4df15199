// Aborting a reply only while it runs: one that failed and waits to report its end is left to end
// with its own error (Qt takes an abort of it as a second error).
#include <gtest/gtest.h>

#include <QNetworkReply>

#include "request/reply_abortable.h"

namespace {

class StagedReply : public QNetworkReply
{
public:
    void fail() { setError(QNetworkReply::RemoteHostClosedError, QStringLiteral("closed")); }
    void end() { setFinished(true); }
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

TEST(ReplyAbortable, OnlyARunningReplyIsAborted)
{
    EXPECT_FALSE(replyAbortable(nullptr));

    StagedReply running;
    EXPECT_TRUE(replyAbortable(&running));

    StagedReply failed;
    failed.fail();
    EXPECT_FALSE(replyAbortable(&failed)) << "failed, its end not yet reported";

    StagedReply finished;
    finished.end();
    EXPECT_FALSE(replyAbortable(&finished));
}

} // namespace
