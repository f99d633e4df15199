// A core slower to send the proxies snapshot of a big profile than a call's time-out: the real
// host (headless, on the real stand-in core and a real subscription server) waits for the answer
// on its way instead of giving up and asking again, so one load asks for the snapshot a few times
// only and its groups show.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "host_process.h"
#include "support/async_test.h"
#include "support/subscription_profile.h"

namespace {

// Longer than a call's time-out (15 s): without the wait the first ask gives up, and each ask
// after it queues one more slow answer behind the one still arriving.
constexpr int kSlowAnswerMs = 17000;
// One start and one add: the start-up's refresh (a tiny answer, sent at once), the add's setup
// refresh and at most one pass coalesced behind a running refresh or rerun for the setup whose
// inputs changed while it ran. A give-up-and-ask-again loop asks 8 times per refresh.
constexpr int kMostProxyAsks = 4;

int asksFor(const QString &log, const QByteArray &method)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        count += line == method ? 1 : 0;
    return count;
}

TEST(SlowCoreHost, AnAnswerStillArrivingIsWaitedForNotAskedForAgain)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    makeRuntimeFolder(home.path());

    SubscriptionProfile profile;
    profile.proxyCount = 5000;
    profile.extraGroups = 10;
    QProcess cloud;
    const QString url = serveDocument(cloud, home.filePath(QStringLiteral("big.yaml")), profile.document());
    ASSERT_FALSE(url.isEmpty());

    const QString requests = home.filePath(QStringLiteral("core_requests.log"));
    QProcessEnvironment env = hostEnvironment(home.path());
    env.insert(QStringLiteral("VANTOR_STANDIN_MODE"),
               QStringLiteral("log-requests=%1\nslow-answer=getProxies:%2").arg(requests).arg(kSlowAnswerMs));
    QProcess host;
    ASSERT_TRUE(startHeadlessAdding(host, env, url));
    // "Proxy", "Auto", the ten groups and GLOBAL, with the profile current.
    QString output;
    const bool settled = waitForGroupsShown(host, output, 12, std::chrono::seconds(150));
    // What the load left queued (debounced refreshes, recovery timers) has its time to ask.
    waitUntil([] { return false; }, std::chrono::seconds(5));
    const int asks = asksFor(requests, "getProxies");
    stopProcess(host);
    stopProcess(cloud);
    EXPECT_TRUE(settled) << output.toStdString();
    EXPECT_LE(asks, kMostProxyAsks) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("Core did not answer"))) << output.toStdString();
}

} // namespace
