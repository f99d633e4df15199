#include <gtest/gtest.h>

#include <QDirIterator>
#include <QTcpSocket>

#include "controller/global_state.h"
#include "controller/package_info.h"
#include "harness.h"
#include "providers/database_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"

namespace {

std::string subscription()
{
    return "proxies:\n"
           "  - {name: hk, type: ss, server: 127.0.0.1, port: 9, cipher: aes-128-gcm, password: x}\n"
           "  - {name: jp, type: ss, server: 127.0.0.1, port: 10, cipher: aes-128-gcm, password: x}\n"
           "proxy-groups:\n"
           "  - {name: Lines, type: select, proxies: [hk, jp]}\n"
           "rules:\n"
           "  - MATCH,Lines\n";
}

bool listening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

} // namespace

// Start-up with auto-run: the controller attaches, connects and initialises the real core, the
// first apply downloads the subscription and hands it to the core, and proxying starts with the
// core's mixed port serving. The exit leaves no core process behind.
TEST(Startup, AttachConnectsInitialisesAppliesAndStartsWithAutoRun)
{
    Harness h;
    const auto url = h.serveSubscription("/sub", subscription(), "upload=1; download=2; total=100; expire=0");
    const auto seeded = h.seedProfile(url);
    h.editSettings([](Config &c) { c.appSettingProps.autoRun = true; });
    h.boot();

    EXPECT_EQ(h.read(coreStatusProvider), CoreStatus::connected);
    EXPECT_TRUE(h.read(initProvider));
    EXPECT_TRUE(h.controller().isAttached());
    EXPECT_TRUE(h.coreAlive());
    // The profile had no document: the apply downloaded it and stored what the headers said; the
    // start-up update of subscriptions fetched it once more.
    EXPECT_EQ(h.cloud().hitCount("/sub"), 2);
    // The build's own version, not the fallback, is what the run shows and sends.
    const std::string built = packageInfoFromVersionStrings(compiledVersionStrings()).version;
    EXPECT_EQ(h.app().global().packageInfo.version, built);
    for (const auto &hit : h.cloud().hits()) {
        if (hit.path == "/sub") {
            EXPECT_EQ(hit.userAgent, "OV/v" + built + " clash-verge Platform/windows");
        }
    }
    const auto current = h.read(currentProfileProvider);
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->id, seeded.id);
    ASSERT_TRUE(current->subscriptionInfo.has_value());
    EXPECT_EQ(current->subscriptionInfo->total, 100);
    // The kernel configuration was handed over and deleted again.
    EXPECT_FALSE(QFile::exists(h.home() + "/config.yaml"));
    // Auto-run: proxying started, the core's listener is up on the configured port.
    EXPECT_TRUE(h.read(isStartProvider));
    const auto mixedPort = static_cast<quint16>(h.read(patchClashConfigProvider).mixedPort);
    EXPECT_TRUE(listening(mixedPort));
    // The one-second loop runs: run time moves with the clock.
    const auto before = h.read(runTimeProvider).value_or(-1);
    h.advance(std::chrono::seconds(3));
    EXPECT_GE(h.read(runTimeProvider).value_or(-1), before + 2000);

    const qint64 pid = h.corePid();
    ASSERT_NE(pid, 0);
    const qint64 exitStart = h.time().monotonicMs();
    h.exit();
    EXPECT_LT(h.time().monotonicMs() - exitStart, AppController::kExitLimit.count());
    EXPECT_TRUE(waitUntil([&] { return !harnessProcessAlive(pid); }));
    EXPECT_EQ(h.corePid(), 0);
    EXPECT_EQ(h.exitRequests, 1);
    ASSERT_FALSE(h.proxyPlatform.calls.empty());
    EXPECT_EQ(h.proxyPlatform.calls.back(), "StopProxy()");
}

// A run that ended abnormally leaves plain profile copies in the private temporary folder and (from
// earlier versions) a database readable by others; the WebDAV password sits in the secure store. The
// next start clears the one, tightens the other, reads the password back, and writes nothing that
// others may read.
TEST(Startup, LeftoversAreClearedAndEverythingWrittenIsPrivate)
{
    Harness h;
    const auto url = h.serveSubscription("/sub", subscription());
    h.seedProfile(url);
    h.editSettings([](Config &c) {
        c.appSettingProps.autoRun = true;
        c.davProps = DAVProps{"https://dav.example/", "me", "", "backup.zip"};
    });
    secureStore().write(DAVProps::kPasswordItem, "dav-secret");
    const QString temp = h.drive(h.app().paths().tempPath());
    const QString database = h.drive(h.app().paths().databasePath());
    QDir().mkpath(temp + "/profiles-runtime");
    for (const QString &name : {QStringLiteral("/profiles-runtime/1.yaml"), QStringLiteral("/temp0a1b.yaml")}) {
        QFile leftover(temp + name);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("proxies: []\n");
    }
    ASSERT_TRUE(QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    h.boot();
    // The run's own working folders may be there again; no file of the dead run is.
    QStringList files;
    for (QDirIterator it(temp, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    EXPECT_TRUE(files.isEmpty()) << "plain copies of a dead run are gone: " << files.join(", ").toStdString();
    const auto dav = h.read(davSettingProvider);
    ASSERT_TRUE(dav.has_value());
    EXPECT_EQ(dav->password, "dav-secret");
    EXPECT_TRUE(h.read(isStartProvider));
    h.exit();

    QStringList open;
    QDirIterator it(h.home(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        if (info.permissions() & others)
            open << info.filePath();
    }
    EXPECT_TRUE(open.isEmpty()) << open.join(", ").toStdString();
    EXPECT_EQ(QFileInfo(database).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions{});
}

// Without auto-run the start-up applies the current profile and leaves proxying off.
TEST(Startup, WithoutAutoRunTheProfileIsAppliedAndProxyingStaysOff)
{
    Harness h;
    h.seedProfile(h.serveSubscription("/sub", subscription()));
    h.boot();

    EXPECT_EQ(h.read(coreStatusProvider), CoreStatus::connected);
    EXPECT_TRUE(h.read(initProvider));
    EXPECT_EQ(h.cloud().hitCount("/sub"), 2);
    EXPECT_FALSE(h.read(isStartProvider));
    ASSERT_TRUE(h.read(currentSetupStateProvider).has_value());

    // A settings change is written to the preference store once its burst has ended.
    h.container().notifier(appSettingProvider).update([](const AppSettingProps &a) {
        auto next = a;
        next.openLogs = !a.openLogs;
        return next;
    });
    const bool wanted = h.read(appSettingProvider).openLogs;
    h.advance(std::chrono::seconds(1));
    const auto stored = h.drive(h.app().preferences().getConfigMap());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(Config::realFromJson(*stored).appSettingProps.openLogs, wanted);

    const qint64 pid = h.corePid();
    h.exit();
    EXPECT_TRUE(waitUntil([&] { return !harnessProcessAlive(pid); }));
}

// Rows an older run left beside the first profile are dropped at start-up with their documents;
// the first (by order) stays and becomes the current profile.
TEST(Startup, OnlyTheFirstStoredProfileRemainsAndTheOthersFilesAreDeleted)
{
    Harness h;
    const auto url = h.serveSubscription("/sub", subscription());
    Profile first = Profile::normal("main", url);
    first.order = 0;
    Profile second = Profile::normal("older", url);
    second.id = first.id + 1;
    second.order = 1;
    h.drive(h.app().database().profilesDao().setAll({first, second}));
    const QString secondFile = h.drive(h.app().paths().getProfilePath(QString::number(second.id)));
    const QString secondProviders = h.drive(h.app().paths().getProvidersDirPath(QString::number(second.id)));
    QDir().mkpath(QFileInfo(secondFile).path());
    QDir().mkpath(secondProviders);
    for (const QString &name : {secondFile, secondProviders + QStringLiteral("/p.yaml")}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("proxies: []\n");
    }

    h.load();
    h.advance(Millis(500));
    const auto profiles = h.read(profilesProvider);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles.front().id, first.id);
    EXPECT_EQ(h.read(currentProfileIdProvider), std::optional<std::int64_t>(first.id));
    const auto stored = h.drive(h.app().database().profilesDao().all().get());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().id, first.id);
    EXPECT_FALSE(QFile::exists(secondFile));
    EXPECT_FALSE(QFileInfo::exists(secondProviders));
}
