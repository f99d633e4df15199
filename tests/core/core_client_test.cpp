// The typed facade against the real stand-in core: one whole session, and the answers that must
// fall back to their defaults.
#include <QDirIterator>

#include "core/core_client.h"
#include "core_fixture.h"
#include "support/temp_app_path.h"
#include "support/test_ports.h"

namespace {

using namespace std::chrono_literals;

// A tiny HTTP origin on 127.0.0.1 that answers every request with "hello" and closes.
class OriginServer
{
public:
    // The handlers below run from Qt's event loop on the test's own thread, so a request is
    // answered only while the test is processing events.
    OriginServer()
    {
        // Port 0 lets the system pick an unused port, which port() reports afterwards. That number
        // goes into the test's configuration and requests.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this]() {
            // One signal may stand for several queued connections, so the loop drains the queue
            // until it gets null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket]() {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // Content-Length is 5 because the body is the five letters of "hello".
                    // converse() recognises the end of an exchange by that word, and the traffic
                    // check counts its bytes, so the three must change together.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
                    // Qt closes the connection only after the pending bytes are written, so the
                    // answer is not cut short.
                    socket->disconnectFromHost();
                });
                // The server owns its sockets until it is destroyed, so each one is freed here as
                // soon as it disconnects. The deletion is deferred because the socket is still
                // emitting its own signal at this point.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// Sends `first`, then (once `ready` shows in the answer) `second`; returns everything received.
QByteArray converse(quint16 port, const QByteArray &first, const QByteArray &ready, const QByteArray &second)
{
    QTcpSocket socket;
    QByteArray received;
    // An empty `second` counts as already sent, which turns the exchange into a single request and
    // leaves `ready` unused.
    bool sentSecond = second.isEmpty();
    QObject::connect(&socket, &QTcpSocket::readyRead, [&]() {
        received += socket.readAll();
        // The search covers everything received so far, since the awaited bytes may arrive in
        // several pieces. The flag keeps `second` from being written again on later reads.
        if (!sentSecond && received.contains(ready)) {
            sentSecond = true;
            socket.write(second);
        }
    });
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The socket is still connecting here; Qt buffers the bytes and sends them once the connection
    // stands.
    socket.write(first);
    // The result of the wait is not looked at. If "hello" never comes, the bytes received so far
    // are returned and the caller's expectation has to judge them.
    waitUntil([&] { return received.endsWith("hello"); });
    return received;
}

QByteArray socksConnect(quint16 target)
{
    QByteArray request = QByteArray::fromHex("050100") + QByteArray::fromHex("05010001") +
                         QByteArray::fromHex("7f000001");
    // The port goes last, high byte first: 8080 is 0x1F90 and is sent as 1F 90.
    request.append(char(target >> 8)).append(char(target & 0xff));
    return request;
}

class CoreClientTest : public CoreChannelTest
{
protected:
    void SetUp() override
    {
        // The order matters: the base fixture is prepared first, then the core is started, and
        // only then is `service` dereferenced for the client.
        CoreChannelTest::SetUp();
        startCore();
        controller = std::make_unique<CoreClient>(*service);
    }

    QString home() { return paths.home(); }

    void writeHomeConfig(const std::string &yaml)
    {
        // Opening with WriteOnly drops the previous content, so each call replaces the whole
        // configuration. The file is flushed and closed when `file` leaves scope, before the
        // caller makes its next request to the core.
        QFile file(home() + "/config.yaml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(yaml));
    }

    // Files left in the private temporary folder (plain copies, validation files).
    QStringList leftoverTempFiles()
    {
        QStringList files;
        // Subdirectories are searched too, but only files are listed, so an empty folder left
        // behind does not count as a leftover.
        QDirIterator it(runTask(appPath().tempPath()), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    // As a member it exists before SetUp() starts the core, and being declared before `controller`
    // it is destroyed after it.
    ScopedTempAppPath paths;
    std::unique_ptr<CoreClient> controller;
};

// `openPort` must have a listener and `closedPort` none, since the latency checks depend on the
// difference. The group named Odd has a type the client is expected to drop, and GLOBAL is not
// written here although the test expects it among the groups.
std::string configYaml(quint16 mixedPort, quint16 openPort, quint16 closedPort)
{
    return "mixed-port: " + std::to_string(mixedPort) + "\n" +
           "proxies:\n"
           "  - {name: reachable, type: ss, server: 127.0.0.1, port: " + std::to_string(openPort) + "}\n" +
           "  - {name: closed, type: vmess, server: 127.0.0.1, port: " + std::to_string(closedPort) + "}\n" +
           "proxy-providers:\n"
           "  remote: {type: http, url: \"https://example.invalid/sub?token=1\", path: ./remote.yaml}\n"
           "proxy-groups:\n"
           "  - {name: Lines, type: select, proxies: [reachable, closed]}\n"
           "  - {name: Auto, type: url-test, proxies: [closed, reachable], url: \"http://test.invalid/\"}\n"
           "  - {name: Odd, type: something-else, proxies: [reachable]}\n"
           "rules:\n"
           "  - MATCH,Lines\n";
}

TEST_F(CoreClientTest, WholeSessionAgainstTheStandinCore)
{
    OriginServer origin;
    const quint16 closedPort = freePort();
    const quint16 mixedPort = freePort();
    const std::string yaml = configYaml(mixedPort, origin.port(), closedPort);

    EXPECT_TRUE(controller->isCompleted());
    EXPECT_TRUE(runTask(controller->init(7)));
    EXPECT_TRUE(runTask(controller->isInit()));

    // The configuration as the core parsed it, its rule list renamed back (a stored profile is
    // lent to the core as a plain copy by its reader: tests/controller).
    writeHomeConfig(yaml);
    const Json config = runTask(controller->getConfigOfPlainFile(home() + "/config.yaml"));
    EXPECT_FALSE(config.contains("rule"));
    EXPECT_EQ(config["rules"], Json::array({"MATCH,Lines"}));
    EXPECT_EQ(config["mixed-port"], mixedPort);
    EXPECT_TRUE(leftoverTempFiles().isEmpty()) << leftoverTempFiles().join(", ").toStdString();

    // An empty string means success throughout these calls; anything else is the error text.
    EXPECT_EQ(runTask(controller->validateConfigWithData(yaml)), "");
    EXPECT_EQ(runTask(controller->validateConfigWithData("proxy-groups:\n  - {name: G, proxies: [missing]}\n")),
              "proxy group G: proxy missing not found");
    EXPECT_TRUE(leftoverTempFiles().isEmpty());

    writeHomeConfig(yaml);
    SetupParams setup;
    // Lines lists "reachable" first, so finding "closed" selected later shows that this map was
    // applied and not just the first entry taken.
    setup.selectedMap = {{"Lines", "closed"}};
    setup.testUrl = "http://test.invalid/";
    bool preloaded = false;
    // The co_return is what makes this lambda a coroutine; without it the body would have to build
    // and return a Task itself.
    std::function<QCoro::Task<void>()> preload = [&]() -> QCoro::Task<void> {
        preloaded = true;
        co_return;
    };
    EXPECT_EQ(runTask(controller->setupConfig(setup, preload)), "");
    EXPECT_TRUE(preloaded);

    const auto groups = runTask(controller->getProxiesGroups("http://default.invalid/", {}, {}, ProxiesSortType::none));
    std::vector<std::string> names;
    for (const auto &group : groups)
        names.push_back(group.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Lines", "Auto", "GLOBAL"})) << "only the five group types";
    EXPECT_EQ(groups[0].now, "closed") << "the setup's selection";
    EXPECT_EQ(groups[2].all[0].name, "DIRECT");
    EXPECT_EQ(groups[2].all[1].name, "REJECT");

    EXPECT_EQ(runTask(controller->changeProxy(ChangeProxyParams{"Lines", "reachable"})), "");
    EXPECT_EQ(runTask(controller->changeProxy(ChangeProxyParams{"Lines", "nowhere"})),
              "proxy nowhere is not in group Lines");
    // Still "reachable": the refused change just above left the earlier selection in place.
    EXPECT_EQ(runTask(controller->getProxies()).proxies.at("Lines")["now"], "reachable");

    // Latency is a real connect to the node's server and port.
    const Delay reachable = runTask(controller->getDelay("http://test.invalid/", "Lines"));
    EXPECT_EQ(reachable.name, "Lines");
    EXPECT_GE(reachable.value.value_or(-1), 1);
    EXPECT_EQ(runTask(controller->getDelay("http://test.invalid/", "closed")).value, -1);

    // Real bytes through the mixed port: HTTP CONNECT, SOCKS5 and plain HTTP forwarding.
    controller->startLog();
    ASSERT_TRUE(runTask(controller->startListener()));
    const QByteArray target = "127.0.0.1:" + QByteArray::number(origin.port());
    EXPECT_TRUE(converse(mixedPort, "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n",
                         "\r\n\r\n", "GET / HTTP/1.1\r\nHost: " + target + "\r\n\r\n")
                    .startsWith("HTTP/1.1 200 Connection established"));
    // The awaited bytes are the start of a successful CONNECT reply. The method reply before it is
    // only 05 00, so it cannot trigger the HTTP request too early.
    EXPECT_TRUE(converse(mixedPort, socksConnect(origin.port()), QByteArray::fromHex("05000001"),
                         "GET / HTTP/1.1\r\nHost: x\r\n\r\n")
                    .endsWith("hello"));
    EXPECT_TRUE(converse(mixedPort, "GET http://" + target + "/page HTTP/1.1\r\nHost: " + target + "\r\n\r\n", "", "")
                    .startsWith("HTTP/1.1 200 OK"));
    const Traffic traffic = runTask(controller->getTraffic(false));
    EXPECT_GT(traffic.up, 0);
    // Three exchanges each carried the five-byte body, so more than 15 bytes must have come down
    // once headers are added.
    EXPECT_GT(traffic.down, 3 * 5);
    const Traffic total = runTask(controller->getTotalTraffic(false));
    EXPECT_EQ(total, traffic) << "one sample since the start";
    EXPECT_EQ(runTask(controller->getTraffic(false)), Traffic{}) << "nothing since the last sample";

    // Requests and logs arrive as events, later than the answers themselves, hence the wait. Three
    // requests are expected, one for each converse() call, and the first is read only after this
    // has held.
    ASSERT_TRUE(waitUntil([&] { return listener.requests.size() == 3 && !listener.logs.empty(); }));
    EXPECT_EQ(listener.requests[0].metadata.host, "127.0.0.1");

    const auto providers = runTask(controller->getExternalProviders());
    ASSERT_EQ(providers.size(), 1u);
    EXPECT_EQ(providers[0].name, "remote");
    EXPECT_EQ(providers[0].vehicleType, "HTTP");
    EXPECT_EQ(runTask(controller->getExternalProvider("remote")), providers[0]);
    EXPECT_EQ(runTask(controller->getExternalProvider("unknown")), std::nullopt);
    EXPECT_EQ(runTask(controller->updateExternalProvider("remote")), "");

    EXPECT_GT(runTask(controller->getMemory()), 1024 * 1024);
    EXPECT_TRUE(runTask(controller->stopListener()));
    // The process id is taken while the core is still running, so that its end can be checked
    // after the shutdown.
    const qint64 pid = service->ownedProcessId();
    runTask(controller->shutdown(true));
    EXPECT_FALSE(processAlive(pid));
    EXPECT_FALSE(controller->isCompleted());
}

// The start-up of a first run sets up an empty configuration and starts proxying: like the
// kernel, the core then listens on no port at all, whatever other programs hold (the port it
// once took by default among them), and opens the mixed port the next configuration names.
TEST_F(CoreClientTest, AConfigurationWithoutAMixedPortListensOnNoneUntilOneNamesIt)
{
    QTcpServer formerDefault;
    formerDefault.listen(QHostAddress::LocalHost, 7890); // held by us, or by someone else already
    // This blocks for up to two seconds without running the event loop. That works because the
    // core is a separate process and can accept the connection while the test waits.
    const auto listening = [](quint16 port) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(2000);
    };
    EXPECT_TRUE(runTask(controller->init(7)));
    writeHomeConfig("{}\n");
    EXPECT_EQ(runTask(controller->setupConfig(SetupParams{}, {})), "");
    EXPECT_TRUE(runTask(controller->startListener()));

    const quint16 mixedPort = freePort();
    writeHomeConfig("mixed-port: " + std::to_string(mixedPort) + "\n");
    EXPECT_EQ(runTask(controller->setupConfig(SetupParams{}, {})), "");
    // startListener() is not called again: proxying is already on, so setting up the new
    // configuration is enough to open its port.
    EXPECT_TRUE(listening(mixedPort));

    writeHomeConfig("{}\n");
    EXPECT_EQ(runTask(controller->setupConfig(SetupParams{}, {})), "");
    EXPECT_FALSE(listening(mixedPort)) << "a configuration replaces the last one whole";
    EXPECT_TRUE(runTask(controller->stopListener()));
}

TEST_F(CoreClientTest, ConfigurationTheCoreCannotReadFailsWithItsText)
{
    const QString missing = home() + "/missing.yaml";
    // The error text is checked as well as the type, so the exception is caught by hand. FAIL()
    // returns from the test without throwing, so the handler below never sees it.
    try {
        runTask(controller->getConfigOfPlainFile(missing));
        FAIL() << "expected the core's error";
    } catch (const AppError &error) {
        EXPECT_EQ(std::string(error.what()), "open " + missing.toStdString() + ": no such file or directory");
    }
}

TEST_F(CoreClientTest, TheStandinRefusesADocumentWhoseAliasesMultiplyIt)
{
    // Nine levels of nine aliases each: 9^9 lists once expanded.
    std::string bomb = "a: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
    // Levels b to i each name the previous one nine times, as in "b: &b [*a, *a, ...]". With the
    // nine strings of level a, the last level stands for 9^9 = 387,420,489 strings.
    for (char level = 'b'; level <= 'i'; ++level) {
        const char previous = char(level - 1);
        // std::string(1, level) starts the expression as a string, so that the following + joins
        // text.
        bomb += std::string(1, level) + ": &" + level + " [";
        for (int i = 0; i < 9; ++i)
            bomb += std::string(i ? ", *" : "*") + previous;
        bomb += "]\n";
    }
    const std::string answer = runTask(controller->validateConfigWithData(bomb));
    // rfind() with position 0 is a starts-with test. The limit that ends the message is left open.
    EXPECT_EQ(answer.rfind("yaml: the document's aliases expand to more than ", 0), 0u) << answer;

    // Defaults shared by many proxies are no such thing.
    std::string shared = "defaults: &defaults {cipher: aes-128-gcm, password: p, udp: true, tfo: false}\nproxies:\n";
    // Each entry merges the same four defaults, so 2000 entries add about 8000 values: growth is
    // linear, not multiplied from level to level.
    for (int i = 0; i < 2000; ++i)
        shared += "  - {<<: *defaults, name: n" + std::to_string(i) + ", type: ss, server: s.example.com, port: 443}\n";
    EXPECT_EQ(runTask(controller->validateConfigWithData(shared)), "");

    // The stand-in never held the expansion.
    QFile status(QStringLiteral("/proc/%1/status").arg(service->ownedProcessId()));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    qint64 peak = -1;
    // VmHWM is the peak resident memory in kB, so a line "VmHWM: 2048 kB" gives 2048 * 1024 bytes.
    // The peak stays recorded after memory is released, and covers both documents above. Without
    // such a line, `peak` stays -1 and the next check fails.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            peak = line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 150LL * 1024 * 1024);
}

struct OddAnswerCase
{
    // This also becomes the test's name in the suite, so it must be unique and limited to
    // characters GoogleTest accepts there.
    const char *name;
    // Passed to setModes() before the core starts; it decides which request gets the odd answer.
    std::string mode;
    std::function<void(CoreClient &)> check;
    std::string debugPrefix; // the line that reports the unreadable answer, if any
};

// GoogleTest finds this function by the argument's type and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const OddAnswerCase &c, std::ostream *out)
{
    *out << c.name;
}

// Built on CoreChannelTest and not on CoreClientTest, whose SetUp() would start the core before
// the test could set its mode.
class OddAnswerTest : public CoreChannelTest, public ::testing::WithParamInterface<OddAnswerCase>
{
};

TEST_P(OddAnswerTest, FallsBackToTheDefault)
{
    setModes({GetParam().mode});
    startCore();
    CoreClient controller(*service);
    GetParam().check(controller);
    // An empty prefix means the debug output is not checked, not that it must be silent. Otherwise
    // the line must appear exactly once.
    if (!GetParam().debugPrefix.empty()) {
        EXPECT_EQ(countDebug(GetParam().debugPrefix), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddAnswerTest,
    ::testing::Values(
        OddAnswerCase{"MemoryNotAnInteger", R"(answer=getMemory:"12 MB")",
                      [](CoreClient &c) { EXPECT_EQ(runTask(c.getMemory()), 0); }, ""},
        OddAnswerCase{"TrafficIsAList", R"(answer=getTraffic:"[]")",
                      [](CoreClient &c) { EXPECT_EQ(runTask(c.getTraffic(true)), Traffic{}); },
                      "Core traffic parse failed: "},
        OddAnswerCase{"TotalTrafficIsNotJson", R"(answer=getTotalTraffic:"up")",
                      [](CoreClient &c) { EXPECT_EQ(runTask(c.getTotalTraffic(true)), Traffic{}); },
                      "Core total traffic parse failed: "},
        OddAnswerCase{"DelayIsNotAnObject", R"(answer=asyncTestDelay:"[1]")",
                      [](CoreClient &c) {
                          // The fallback keeps the name and address that were asked for, with -1
                          // as for a node that cannot be reached.
                          EXPECT_EQ(runTask(c.getDelay("http://t/", "n1")), (Delay{"n1", "http://t/", -1}));
                      },
                      "Core delay parse failed for n1: "},
        OddAnswerCase{"ProvidersWithANumber",
                      R"(answer=getExternalProviders:"[7,{\"name\":\"p\",\"type\":\"Proxy\",\"path\":null,\"count\":2.9,\"subscription-info\":null,\"vehicle-type\":\"File\",\"update-at\":\"2026-01-01T00:00:00.000Z\"}]")",
                      [](CoreClient &c) {
                          const auto providers = runTask(c.getExternalProviders());
                          // The bare 7 is skipped and the object after it kept. In the next case
                          // an object whose name is a number empties the whole list instead.
                          ASSERT_EQ(providers.size(), 1u);
                          EXPECT_EQ(providers[0].name, "p");
                          // The count 2.9 is cut to 2, not rounded to 3.
                          EXPECT_EQ(providers[0].count, 2);
                      },
                      ""},
        OddAnswerCase{"ProvidersWithABadElement", R"(answer=getExternalProviders:"[{\"name\":1}]")",
                      [](CoreClient &c) { EXPECT_TRUE(runTask(c.getExternalProviders()).empty()); },
                      "External providers parse failed: "},
        OddAnswerCase{"ProviderIsAList", R"(answer=getExternalProvider:"[]")",
                      [](CoreClient &c) { EXPECT_EQ(runTask(c.getExternalProvider("p")), std::nullopt); }, ""},
        OddAnswerCase{"ProxiesAllHoldsANumber", R"(answer=getProxies:{"proxies":{},"all":[1]})",
                      [](CoreClient &c) { EXPECT_THROW(runTask(c.getProxies()), AppError); }, ""},
        OddAnswerCase{"SetupRefused", "refuse-setup=port 7890 in use",
                      [](CoreClient &c) { EXPECT_EQ(runTask(c.setupConfig(SetupParams{})), "port 7890 in use"); },
                      ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
