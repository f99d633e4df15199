// The system-proxy manager against the desktop's real settings store: gsettings writing through
// dconf into a private profile on a private session bus, so the user's own settings are never
// touched. Skipped where gsettings, dconf or the proxy schema are missing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "manager/proxy_manager.h"
#include "plugins/gsettings_proxy_platform.h"
#include "plugins/proxy_platform.h"
#include "providers/app_container.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/settings_providers.h"
#include "support/async_test.h"

namespace {

// Sets variables for the life of the object and puts the old values back.
class ScopedEnvironment
{
public:
    // Saves the old state before overwriting it. The name is kept as a bare pointer, so it must
    // outlive this object, as string literals do.
    void set(const char *name, const QByteArray &value)
    {
        m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // Newest first, so that a variable set twice ends with its oldest value: going from a to b
        // to c saves a, then b, and undoing restores b, then a.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved
    {
        const char *name;
        // Needed because qgetenv returns an empty array both for an unset variable and for one set
        // to nothing.
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

// A session bus of its own whose dconf service writes under a temporary folder.
class PrivateDconf
{
public:
    // Every early return leaves m_ready false, so a machine lacking a tool skips the test instead
    // of failing it. The folders and variables come before the bus because child processes inherit
    // the environment: the dconf service started by the bus must already see the private paths.
    PrivateDconf()
    {
        if (GsettingsProxyPlatform::defaultProgram().isEmpty() || !QFile::exists("/usr/bin/dbus-daemon")
            || !QFile::exists("/usr/share/dbus-1/services/ca.desrt.dconf.service"))
            return;
        QDir(m_dir.path()).mkpath("config");
        QDir(m_dir.path()).mkpath("run");
        // Access for the owner only, as the XDG rules demand of a runtime folder.
        QFile::setPermissions(m_dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile profile(m_dir.filePath("profile"));
        profile.open(QIODevice::WriteOnly);
        // A single writable database called "user", stored below the private config folder;
        // wroteDatabase() looks for that very file.
        profile.write("user-db:user\n");
        profile.close();
        m_env.set("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        m_env.set("XDG_RUNTIME_DIR", m_dir.filePath("run").toUtf8());
        m_env.set("DCONF_PROFILE", m_dir.filePath("profile").toUtf8());
        // Names the backend outright, so GSettings does not pick another one by itself.
        m_env.set("GSETTINGS_BACKEND", "dconf");
        // Without forking, the daemon stays the direct child of m_bus and can be terminated
        // through it. The address goes to standard output, where it is read below.
        m_bus.start("/usr/bin/dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!m_bus.waitForStarted(10000) || !waitUntil([&] { return m_bus.canReadLine(); }, std::chrono::seconds(20)))
            return;
        // Known only once the daemon has printed it; gsettings processes started from here on
        // connect to the private bus.
        m_env.set("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
        // A real read tests the whole chain at once: program, bus and installed schema. If it
        // fails, the object is not ready.
        m_ready = get("mode").has_value();
    }
    ~PrivateDconf()
    {
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    bool ready() const { return m_ready; }
    bool wroteDatabase() const { return QFile::exists(m_dir.filePath("config/dconf/user")); }

    // Returns the value as gsettings prints it, so strings keep their single quotes ('manual')
    // while numbers are bare (7897). A timeout or a non-zero exit code gives no value.
    std::optional<QString> get(const QString &key, const QString &schema = "org.gnome.system.proxy")
    {
        QProcess gsettings;
        gsettings.start(GsettingsProxyPlatform::defaultProgram(), {"get", schema, key});
        if (!gsettings.waitForFinished(20000) || gsettings.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
    }

private:
    // Declared first and so destroyed last: the folder is removed after the bus process is gone
    // and the environment is restored.
    QTemporaryDir m_dir;
    ScopedEnvironment m_env;
    QProcess m_bus;
    bool m_ready = false;
};

// Passes every call on and counts the ones still answering.
class CountingPlatform final : public ProxyPlatform
{
public:
    explicit CountingPlatform(ProxyPlatform &inner) : m_inner(inner) {}
    // inFlight goes up before the inner call starts and comes down only after its answer, so zero
    // means that no call is waiting for the settings tools.
    QCoro::Task<std::optional<bool>> startProxy(int port, std::vector<std::string> bypass) override
    {
        ++calls;
        ++inFlight;
        auto call = m_inner.startProxy(port, std::move(bypass));
        const auto answer = co_await std::move(call);
        --inFlight;
        co_return answer;
    }
    QCoro::Task<std::optional<bool>> stopProxy() override
    {
        ++calls;
        ++inFlight;
        auto call = m_inner.stopProxy();
        const auto answer = co_await std::move(call);
        --inFlight;
        co_return answer;
    }
    int calls = 0;
    int inFlight = 0;

private:
    ProxyPlatform &m_inner;
};

} // namespace

TEST(ProxyManagerDconf, ABurstOfChangesEndsWithTheSystemProxyInTheFinalState)
{
    PrivateDconf dconf;
    if (!dconf.ready())
        GTEST_SKIP() << "gsettings with dconf and the proxy schema are not available";
    GsettingsProxyPlatform gsettings;
    CountingPlatform platform(gsettings);
    setProxyPlatform(&platform);
    {
        // The fixed empty profile list takes the place of stored profiles. The settings are edited
        // before the manager exists, so its first call reflects them and no run time.
        auto container = createAppContainer({profilesProvider.overrideWithValue(std::vector<Profile>{})});
        auto &c = *container;
        c.notifier(networkSettingProvider).update([](NetworkProps n) {
            n.systemProxy = true;
            n.bypassDomain = {"localhost", "*.lan"};
            return n;
        });
        c.notifier(patchClashConfigProvider).update([](ClashConfig k) {
            k.mixedPort = 7897;
            return k;
        });
        c.flush();
        ProxyManager manager(c);
        // Checking inFlight alone would not do, since it is also zero before the first call. The
        // clearing has to be over, or the burst below would queue behind it and change the count.
        ASSERT_TRUE(waitUntil([&] { return platform.calls == 1 && platform.inFlight == 0; }, std::chrono::seconds(60)))
            << "the clearing at start-up";
        // Start, stop, start within one turn of the event loop.
        for (const std::optional<std::int64_t> runTime : {std::optional<std::int64_t>(1), std::optional<std::int64_t>(),
                                                          std::optional<std::int64_t>(2)}) {
            // The first start goes out at once; the stop and the second start arrive while it is
            // unanswered, and the later one replaces the earlier. That gives 1 clearing + 2 starts
            // = 3 calls.
            c.notifier(runTimeProvider).setState(runTime);
            c.flush();
        }
        ASSERT_TRUE(waitUntil([&] { return platform.inFlight == 0; }, std::chrono::seconds(60)));
        EXPECT_EQ(platform.calls, 3) << "the clearing, the first start, then only the newest state";
        EXPECT_EQ(dconf.get("mode"), "'manual'");
        EXPECT_EQ(dconf.get("port", "org.gnome.system.proxy.http"), "7897");
        EXPECT_EQ(dconf.get("host", "org.gnome.system.proxy.socks"), "'127.0.0.1'");
        EXPECT_EQ(dconf.get("ignore-hosts"), "['localhost', '*.lan']");

        // And a burst ending stopped leaves it cleared.
        for (const std::optional<std::int64_t> runTime : {std::optional<std::int64_t>(), std::optional<std::int64_t>(3),
                                                          std::optional<std::int64_t>()}) {
            c.notifier(runTimeProvider).setState(runTime);
            c.flush();
        }
        ASSERT_TRUE(waitUntil([&] { return platform.inFlight == 0; }, std::chrono::seconds(60)));
        // The stop goes out at once, and the start with run time 3 is replaced by the closing
        // stop: 3 + 2 = 5. The last call is made although it equals the one before it.
        EXPECT_EQ(platform.calls, 5);
        EXPECT_EQ(dconf.get("mode"), "'none'");
        EXPECT_TRUE(dconf.wroteDatabase()) << "the writes went to the private profile";
    }
    // Done after the inner block has destroyed the manager and the container, and before the
    // platform itself goes out of scope.
    setProxyPlatform(nullptr);
}
