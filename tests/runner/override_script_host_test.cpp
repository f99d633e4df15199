// Hostile override scripts in the real host: `orvane --headless` on a private home whose profile
// runs a script at every start, the stand-in cloud and core, and the real helper service.
#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <SQLiteCpp/Database.h>

#include "host_process.h"
#include "support/async_test.h"
#include "support/peak_resident.h"

namespace {

constexpr int kHelperPort = 47890;
constexpr const char *kRefused = "This address belongs to the app itself and cannot be fetched by a script";

// A loopback server of the test: notes what scripts send it and sends them on where asked.
class ReportServer
{
public:
    ReportServer()
    {
        m_server.Get("/running", [this](const httplib::Request &, httplib::Response &response) {
            ++m_running;
            response.set_content("ok", "text/plain");
        });
        m_server.Post("/report", [this](const httplib::Request &request, httplib::Response &response) {
            const std::lock_guard lock(m_mutex);
            m_report = request.body;
            response.set_content("ok", "text/plain");
        });
        m_server.Get("/to-helper", [](const httplib::Request &, httplib::Response &response) {
            response.status = 302;
            response.set_header("Location", "http://127.0.0.1:" + std::to_string(kHelperPort) + "/ping");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~ReportServer()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // How many times a script said it is running.
    int running() const { return m_running; }
    std::string report()
    {
        const std::lock_guard lock(m_mutex);
        return m_report;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_running{0};
    std::mutex m_mutex;
    std::string m_report;
};

class OverrideScriptHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_cloudBase = startSampleCloud(m_cloud);
        ASSERT_FALSE(m_cloudBase.isEmpty());
        m_mixedPort = freePort();
    }

    void TearDown() override
    {
        for (QProcess *process : {&m_host, &m_helper})
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        stopProcess(m_cloud);
    }

    void startHost(const QStringList &arguments)
    {
        m_output.clear();
        m_host.setProcessEnvironment(hostEnvironment(m_home.path()));
        m_host.setProcessChannelMode(QProcess::MergedChannels);
        m_host.setProgram(binDir() + QStringLiteral("/orvane"));
        m_host.setArguments(QStringList{QStringLiteral("--headless"), QStringLiteral("--no-system-proxy"),
                                        QStringLiteral("--mixed-port"), QString::number(m_mixedPort)}
                            + arguments);
        m_host.start();
        ASSERT_TRUE(m_host.waitForStarted());
    }

    bool printed(const QString &text, std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        return waitUntil(
            [&] {
                m_output += QString::fromUtf8(m_host.readAll());
                return m_output.contains(text);
            },
            limit);
    }

    // The home gets the sample profile, and its override becomes `script`.
    void makeProfileWithScript(const std::string &script)
    {
        startHost({QStringLiteral("--add-subscription"), m_cloudBase + QStringLiteral("/sample")});
        ASSERT_TRUE(printed(QStringLiteral("profile added: Orvane Sample"))) << m_output.toStdString();
        signalProcess(m_host, SIGTERM);
        ASSERT_TRUE(m_host.waitForFinished(20000));

        const QString database = findUnder(m_home.path(), QStringLiteral("database.sqlite"));
        ASSERT_FALSE(database.isEmpty());
        SQLite::Database db(database.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO scripts (id, label, last_update_time) VALUES (1, 'hostile', 1700000000000)");
        ASSERT_EQ(db.exec("UPDATE profiles SET overwrite_type = 'script', script_id = 1"), 1);
        const QString scripts = QFileInfo(database).dir().filePath(QStringLiteral("scripts"));
        ASSERT_TRUE(QDir().mkpath(scripts));
        QFile file(scripts + QStringLiteral("/1.js"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(script.data(), static_cast<qint64>(script.size()));
    }

    QTemporaryDir m_home;
    QProcess m_cloud;
    QProcess m_host;
    QProcess m_helper;
    QString m_cloudBase;
    QString m_output;
    quint16 m_mixedPort = 0;
};

// A script whose regular expression backtracks for ever ran at every start and held the program:
// now the evaluation ends at its limit while the program goes on, so it ends on its seconds and
// on a stop signal at once.
TEST_F(OverrideScriptHost, ABacktrackingScriptHoldsNeitherTheSecondsNorTheStop)
{
    ReportServer server;
    makeProfileWithScript(R"(
        async function main(config) {
          await fetch(')" + server.url("/running") + R"(');
          config.stuck = /(a+)+$/.test('a'.repeat(40) + 'b');
          return config;
        })");

    startHost({QStringLiteral("--seconds"), QStringLiteral("3")});
    ASSERT_TRUE(waitUntil([&] { return server.running() == 1; }, std::chrono::seconds(60))) << m_output.toStdString();
    ASSERT_TRUE(m_host.waitForFinished(40000)) << "the host did not end on its seconds";
    m_output += QString::fromUtf8(m_host.readAll());
    EXPECT_EQ(m_host.exitCode(), 0) << m_output.toStdString();

    startHost({});
    ASSERT_TRUE(waitUntil([&] { return server.running() == 2; }, std::chrono::seconds(60))) << m_output.toStdString();
    // The script is inside the matcher now.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    QElapsedTimer stop;
    stop.start();
    signalProcess(m_host, SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return m_host.state() == QProcess::NotRunning; }, std::chrono::seconds(5)))
        << "the host did not end on SIGTERM";
    EXPECT_LT(stop.elapsed(), 5000);
    m_output += QString::fromUtf8(m_host.readAll());
    EXPECT_EQ(m_host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_host.exitCode(), 0) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("\nstopped\n"))) << m_output.toStdString();
    EXPECT_FALSE(m_output.contains(QStringLiteral("QThread"))) << m_output.toStdString();
}

// A result inside the engine's memory limit but far past any real profile is refused with a clear
// notice, before it is copied out of the engine or decoded: the program stays small.
TEST_F(OverrideScriptHost, AHugeResultIsRefusedWithoutGrowingTheProgram)
{
    makeProfileWithScript(R"(
        function main(config) {
          config.padding = 'x'.repeat(64 * 1024 * 1024);
          return config;
        })");

    startHost({QStringLiteral("--seconds"), QStringLiteral("30")});
    const qint64 pid = m_host.processId();
    ASSERT_TRUE(printed(QStringLiteral("notice: The script's result is larger than 32 MiB"))) << m_output.toStdString();
    const qint64 peak = PeakResident::peakBytesOf(pid);
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak, 400LL * 1024 * 1024);
    signalProcess(m_host, SIGTERM);
    ASSERT_TRUE(m_host.waitForFinished(20000));
}

// The script's requests come from the program itself, which the helper service trusts (without
// this, it answered a script's ping, start and stop): none of them may reach the helper's port,
// the core's controller or its proxy port, however the address is written or wherever a redirect
// points. An ordinary loopback server stays reachable.
TEST_F(OverrideScriptHost, AScriptReachesNoneOfTheApplicationsOwnPorts)
{
    // The helper on its real port, checking its callers as installed. It runs from a folder of its
    // own, so the hosts of other tests running meanwhile (and this one) are not its callers and
    // none of them starts its core through it.
    QTemporaryDir install;
    ASSERT_TRUE(install.isValid());
    const QString helperCopy = install.filePath(QStringLiteral("VantorHelperService"));
    ASSERT_TRUE(QFile::copy(binDir() + QStringLiteral("/VantorHelperService"), helperCopy));
    QFile::setPermissions(helperCopy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_helper.setProgram(helperCopy);
    m_helper.setArguments({QStringLiteral("--port"), QString::number(kHelperPort)});
    m_helper.setProcessChannelMode(QProcess::MergedChannels);
    // The port lies in the system's ephemeral range: while other tests run, a client socket of
    // theirs may hold it for a moment. The helper then ends at once; it is started again.
    bool listening = false;
    QString refusals;
    for (int attempt = 0; attempt < 60 && !listening; ++attempt) {
        if (attempt > 0)
            QThread::sleep(1);
        m_helper.start();
        ASSERT_TRUE(m_helper.waitForStarted());
        ASSERT_TRUE(waitUntil(
            [&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, kHelperPort);
                return probe.waitForConnected(200) || m_helper.state() == QProcess::NotRunning;
            },
            std::chrono::seconds(10)));
        listening = m_helper.state() == QProcess::Running;
        if (!listening) {
            m_helper.waitForFinished();
            refusals = QString::fromUtf8(m_helper.readAll());
        }
    }
    ASSERT_TRUE(listening) << "the helper's port stayed taken: " << refusals.toStdString();

    const std::string startBody = R"({\"path\":\")" + (binDir() + QStringLiteral("/VantorCore")).toStdString() + R"(\",\"arg\":\"1\"})";

    ReportServer report;
    const std::string helper = std::to_string(kHelperPort);
    const std::string mixed = std::to_string(m_mixedPort);
    makeProfileWithScript(R"(
        async function main(config) {
          const targets = [
            ['GET', 'http://127.0.0.1:)" + helper + R"(/ping'],
            ['GET', 'http://127.1:)" + helper + R"(/ping'],
            ['GET', 'http://2130706433:)" + helper + R"(/ping'],
            ['GET', 'http://0.0.0.0:)" + helper + R"(/ping'],
            ['GET', 'http://localhost:)" + helper + R"(/ping'],
            ['GET', 'http://[::ffff:127.0.0.1]:)" + helper + R"(/ping'],
            ['POST', 'http://127.0.0.1:)" + helper + R"(/start', ")" + startBody + R"("],
            ['POST', 'http://127.0.0.1:)" + helper + R"(/stop', ''],
            ['GET', 'http://127.0.0.1:9090/configs'],
            ['GET', 'http://[::1]:9090/configs'],
            ['GET', 'http://127.0.0.1:)" + mixed + R"(/'],
            ['GET', ')" + report.url("/to-helper") + R"('],
          ];
          const results = [];
          for (const [method, url, body] of targets) {
            try {
              const init = { method: method };
              if (body !== undefined) { init.body = body; init.headers = { 'Content-Type': 'application/json' }; }
              const r = await fetch(url, init);
              results.push(url + ' ' + r.status);
            } catch (e) {
              results.push(url + ' ' + e.message);
            }
          }
          const ordinary = await fetch(')" + report.url("/running") + R"(');
          results.push('ordinary ' + ordinary.status);
          await fetch(')" + report.url("/report") + R"(', { method: 'POST', body: JSON.stringify(results) });
          return config;
        })");

    startHost({});
    ASSERT_TRUE(waitUntil([&] { return !report.report().empty(); }, std::chrono::seconds(60))) << m_output.toStdString();
    const auto results = nlohmann::json::parse(report.report());
    ASSERT_EQ(results.size(), 13u) << results.dump(1);
    for (std::size_t i = 0; i + 1 < results.size(); ++i) {
        const std::string line = results[i].get<std::string>();
        EXPECT_TRUE(line.ends_with(std::string(" ") + kRefused)) << line;
    }
    EXPECT_EQ(results.back(), "ordinary 200");
    signalProcess(m_host, SIGTERM);
    ASSERT_TRUE(m_host.waitForFinished(20000));
    EXPECT_EQ(m_helper.state(), QProcess::Running);
}

} // namespace
