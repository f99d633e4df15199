// Whom the application trusts as its privileged helper: the process holding the helper's port,
// not whoever answers the right digest. Real processes on loopback: a Python impostor and the
// real helper, with the stand-in core.
#include <QProcess>

#include "core/request_helper_service_client.h"
#include "core_fixture.h"
#include "plugins/local_system.h"
#include "request/helper_ping.h"
#include "request/request.h"

namespace {

using namespace std::chrono_literals;

QString binPath(const QString &name)
{
    return QFileInfo(standinCorePath()).absolutePath() + QLatin1Char('/') + name;
}

// A program started for one test; its first output line is the port it listens on.
class ListeningProgram
{
public:
    ListeningProgram(const QString &program, const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(program, arguments);
        // A generous bound: a loaded machine can take many seconds to start an interpreter.
        waitUntil([&] {
            m_output += m_process.readAllStandardOutput();
            return m_output.contains('\n') || m_process.state() == QProcess::NotRunning;
        }, 90s);
        const QByteArray line = m_output.left(m_output.indexOf('\n'));
        m_port = line.mid(line.lastIndexOf(':') + 1).trimmed().toInt();
    }
    ~ListeningProgram()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    std::string errorOutput() { return m_process.readAllStandardError().toStdString(); }

private:
    QProcess m_process;
    QByteArray m_output;
    int m_port = 0;
};

class HelperTrustTest : public CoreChannelTest
{
protected:
    // The application's path to the helper: the ping with the listener check decides, as the
    // system facade does, and the control channel starts the core through it or directly.
    void useHelperAt(int port)
    {
        helperPort = port;
        request.setHelperBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        request.setCorePathProvider([] { return standinCorePath(); });
        CoreChannel::Dependencies deps;
        deps.helper = std::make_shared<RequestHelperServiceClient>(request, [this] { return &system; });
        makeService(std::move(deps));
    }

    bool loggedAbsent() const
    {
        return countDebug("Privileged helper treated as absent: the process listening on its port is not the registered helper") > 0;
    }

    Request request;
    int helperPort = 0;
    // The helper beside the host: these tests run from the bin folder, beside the built helper.
    RequestHelperPing ping{request, RequestHelperPing::registeredHelperCheck([this] { return helperPort; })};
    LocalSystem system{[this] { return ping.ping(); }};
};

TEST_F(HelperTrustTest, ImpostorWithTheRightDigestIsNotUsed)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("requests"));
    const QString digest = QString::fromStdString(request.getRuntimeCoreSha256());
    ListeningProgram impostor(QStringLiteral("python3"),
                              {QStringLiteral(ORVANE_SOURCE_DIR "/tests/core/helper_impostor.py"), digest, record});
    ASSERT_GT(impostor.port(), 0) << "the impostor did not start: " << impostor.errorOutput();
    useHelperAt(impostor.port());

    // It answers the digest, but it does not hold the port as the registered helper.
    EXPECT_TRUE(runTask(request.pingHelper()));
    EXPECT_FALSE(runTask(system.checkIsAdmin()));
    EXPECT_TRUE(loggedAbsent());

    // The core is started directly, and the impostor never learns the control port.
    EXPECT_EQ(runTask(service->preload()), "");
    EXPECT_GT(service->ownedProcessId(), 0);
    QFile requests(record);
    ASSERT_TRUE(requests.open(QIODevice::ReadOnly));
    const QByteArray seen = requests.readAll();
    EXPECT_TRUE(seen.contains("GET /ping")) << seen.toStdString();
    EXPECT_FALSE(seen.contains("/start")) << seen.toStdString();
}

TEST_F(HelperTrustTest, RealHelperStartsTheCoreItRunsFromMemory)
{
    ListeningProgram helper(binPath(QStringLiteral("VantorHelperService")),
                            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--no-caller-check")});
    ASSERT_GT(helper.port(), 0) << "the helper did not start: " << helper.errorOutput();
    useHelperAt(helper.port());

    EXPECT_TRUE(runTask(system.checkIsAdmin()));
    EXPECT_FALSE(loggedAbsent());

    // The helper's core runs from a sealed in-memory copy: the channel accepts it as the
    // helper's child and talks to it.
    EXPECT_EQ(runTask(service->preload()), "");
    EXPECT_EQ(service->ownedProcessId(), 0) << "the helper owns this core";
    EXPECT_FALSE(runTask(service->getMemory()).empty());
    EXPECT_EQ(countDebug("Core connection refused"), 0u);
}

} // namespace
