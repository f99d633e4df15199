// A subscription of 20,000 proxies loaded by the real headless host on the real stand-in core:
// once its groups show, the memory its load freed goes back to the system (the document's parse
// and the core's answers of megabytes, decoded on pool threads whose arenas kept what they freed:
// about 240 MB of resident memory stayed, now well under the bound below).
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "host_process.h"
#include "support/async_test.h"
#include "support/peak_resident.h"
#include "support/subscription_profile.h"

namespace {

// The host with the profile's groups in its state holds well under this; with the freed memory
// kept it held twice as much and more.
constexpr qint64 kMostResidentBytes = 150LL * 1024 * 1024;

TEST(BigProfileMemoryHost, TheMemoryALoadFreedGoesBackToTheSystem)
{
    if (!kPeakResidentMeaningful)
        GTEST_SKIP() << "resident memory is not meaningful under AddressSanitizer";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    makeRuntimeFolder(home.path());

    SubscriptionProfile profile;
    profile.proxyCount = 20000;
    profile.extraGroups = 40;
    QProcess cloud;
    const QString url = serveDocument(cloud, home.filePath(QStringLiteral("big.yaml")), profile.document());
    ASSERT_FALSE(url.isEmpty());

    QProcess host;
    ASSERT_TRUE(startHeadlessAdding(host, hostEnvironment(home.path()), url));
    // "Proxy", "Auto", the forty groups and GLOBAL, with the profile current.
    QString output;
    const bool settled = waitForGroupsShown(host, output, 42, std::chrono::seconds(120));
    qint64 resident = -1;
    const bool returned = settled && waitUntil(
                                         [&] {
                                             resident = PeakResident::statusBytes(QString::number(host.processId()), "VmRSS");
                                             return resident > 0 && resident <= kMostResidentBytes;
                                         },
                                         std::chrono::seconds(30));
    stopProcess(host);
    stopProcess(cloud);
    EXPECT_TRUE(settled) << output.toStdString();
    EXPECT_TRUE(returned) << "resident " << resident / (1024 * 1024) << " MiB";
}

} // namespace
