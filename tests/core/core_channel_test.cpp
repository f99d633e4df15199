// The control channel against the real stand-in core process. The app's own waits run on virtual
// time; only the stand-in's real replies are awaited in real time.
#include <regex>

#include "core_fixture.h"
#include "support/peak_resident.h"

namespace {

using namespace std::chrono_literals;

class FakeHelper : public HelperServiceClient
{
public:
    bool admin = true;
    bool startsCore = true; // whether "starting" really launches the stand-in
    bool accepts = true;
    int stops = 0;
    QProcess process;

    QCoro::Task<bool> checkIsAdmin() override { co_return admin; }
    QCoro::Task<bool> startCoreByHelper(QString arg) override
    {
        if (startsCore)
            process.start(standinCorePath(), {arg});
        co_return accepts;
    }
    QCoro::Task<bool> stopCoreByHelper() override
    {
        ++stops;
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        co_return true;
    }
};

TEST_F(CoreChannelTest, RequestLineIsCompactMethodDataIdWithOneLineFeed)
{
    setModes({"echo-line=getMemory"});
    startCore();
    auto answer = runTask(service->invokeCall(ActionMethod::getMemory, nullptr, 15s, AnswerKind::text));
    ASSERT_TRUE(answer.has_value());
    const std::string line = answer->data.get<std::string>();
    // The stand-in splits at the line feed only, so a stray "\r" or space would show here.
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\{"method":"getMemory","data":null,"id":"getMemory#[0-9]+[a-z]{8}"\})")))
        << line;
    EXPECT_EQ(answer->id->rfind("getMemory#", 0), 0u);
}

TEST_F(CoreChannelTest, StartedCoreAnswersAndShutdownEndsItQuietly)
{
    startCore();
    const qint64 pid = service->ownedProcessId();
    ASSERT_GT(pid, 0);
    QTemporaryDir home;
    EXPECT_TRUE(runTask(service->init(InitParams{home.path().toStdString(), 3})));
    EXPECT_TRUE(runTask(service->isInit()));
    EXPECT_GT(std::stoll(runTask(service->getMemory())), 0);

    EXPECT_TRUE(runTask(service->shutdown(true)));
    EXPECT_FALSE(processAlive(pid));
    EXPECT_EQ(service->ownedProcessId(), 0);
    settle(50);
    EXPECT_TRUE(listener.crashes.empty()) << "the app closed the socket itself";
    // Nothing left to stop.
    EXPECT_FALSE(runTask(service->shutdown(true)));
}

// The service lives as long as the process: a core started after destroy() closed the control
// server still gets a port to call back on, and connects.
TEST_F(CoreChannelTest, ACoreStartedAfterDestroyConnectsToAReopenedServer)
{
    startCore();
    ASSERT_TRUE(runTask(service->destroy()));
    EXPECT_EQ(service->ownedProcessId(), 0);

    ASSERT_EQ(runTask(service->preload()), "");
    EXPECT_GT(runTask(service->serverPort()), 0);
    EXPECT_GT(std::stoll(runTask(service->getMemory())), 0);
}

// Between destroy() and the next start the channel is closed: a call that waited for a core and
// a call made afterwards both end at once with their defaults (a process that runs the
// application again must not hand them to its next core), and the next start opens it again.
TEST_F(CoreChannelTest, ClosedChannelEndsCallsAtOnceUntilTheNextStart)
{
    startCore();
    ASSERT_TRUE(runTask(service->shutdown(false)));
    std::string waiting = "unset";
    auto waitingCall = [&]() -> QCoro::Task<void> { waiting = co_await service->getMemory(); };
    waitingCall();
    settle(20);
    EXPECT_EQ(waiting, "unset") << "waits for a core";

    ASSERT_TRUE(runTask(service->destroy()));
    EXPECT_EQ(waiting, "");
    EXPECT_FALSE(service->isAttached());
    EXPECT_TRUE(service->socketFuture().isCompleted());

    std::string late = "unset";
    bool lateSetup = true;
    auto lateCalls = [&]() -> QCoro::Task<void> {
        late = co_await service->getMemory();
        lateSetup = co_await service->startListener();
    };
    lateCalls();
    EXPECT_EQ(late, "") << "no virtual time passed";
    EXPECT_FALSE(lateSetup);
    EXPECT_EQ(countDebug("Invoke pre "), 0u) << "none of them waited out the socket wait";
    EXPECT_EQ(countDebug("Core request getMemory#"), 2u);
    EXPECT_EQ(service->pendingRequestCount(), 0u);

    ASSERT_EQ(runTask(service->preload()), "");
    EXPECT_TRUE(service->isAttached());
    EXPECT_GT(std::stoll(runTask(service->getMemory())), 0);
    EXPECT_EQ(service->pendingRequestCount(), 0u);
}

struct FailedStartCase
{
    const char *name;
    std::vector<std::string> modes;
    bool missingExecutable;
    bool needsConnectWait;
    std::string expectedPrefix;
};

void PrintTo(const FailedStartCase &c, std::ostream *out)
{
    *out << c.name;
}

class FailedStartTest : public CoreChannelTest, public ::testing::WithParamInterface<FailedStartCase>
{
};

TEST_P(FailedStartTest, PreloadReportsTheFailureAndLeavesNothingRunning)
{
    const auto &param = GetParam();
    setModes(param.modes);
    CoreChannel::Dependencies deps;
    if (param.missingExecutable)
        deps.corePath = [] { return QStringLiteral("/nonexistent/VantorCore"); };
    makeService(std::move(deps));

    auto preload = service->preload();
    if (param.needsConnectWait) {
        ASSERT_TRUE(waitUntil([&] { return service->ownedProcessId() > 0; }));
        const qint64 pid = service->ownedProcessId();
        clock->advance(CoreChannel::kConnectWait - 1ms);
        EXPECT_TRUE(processAlive(pid)) << "gave up before the 12 s connect wait";
        clock->advance(1ms);
        EXPECT_EQ(runTask(std::move(preload)), param.expectedPrefix);
        EXPECT_FALSE(processAlive(pid));
    } else {
        const std::string text = runTask(std::move(preload));
        EXPECT_EQ(text.substr(0, param.expectedPrefix.size()), param.expectedPrefix) << text;
    }
    EXPECT_EQ(service->ownedProcessId(), 0);
    EXPECT_EQ(countDebug("Core startup failed: "), 1u);
    // A failed start leaves the channel idle: nothing to shut down.
    EXPECT_FALSE(runTask(service->shutdown(false)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedStartTest,
    ::testing::Values(
        FailedStartCase{"ExitBeforeConnecting", {"exit-before-connect=1:bad config line"}, false, false,
                        "Core startup failed: Core exited before connecting (code 1): bad config line"},
        FailedStartCase{"ExitWithoutOutput", {"exit-before-connect=7"}, false, false,
                        "Core startup failed: Core exited before connecting (code 7)"},
        FailedStartCase{"NeverConnects", {"never-connect"}, false, true,
                        "Core startup failed: Core did not connect within 12 s"},
        FailedStartCase{"MissingExecutable", {}, true, false, "Core startup failed: "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CoreChannelTest, ExitTextCarriesTheWholeErrorOutput)
{
    qputenv("VANTOR_STANDIN_STDERR_LINES", "2");
    setModes({"exit-before-connect=1:fatal"});
    makeService();
    const std::string text = runTask(service->preload());
    EXPECT_EQ(text, "Core startup failed: Core exited before connecting (code 1): "
                    "stand-in core line 1\nstand-in core line 2\nfatal");
}

TEST_F(CoreChannelTest, ErrorOutputOfAnyLengthLeavesOnlyItsTailInTheExitText)
{
    // 64 MiB on one line, then the reason of the exit.
    setModes({"stderr-bytes=67108864", "exit-before-connect=1:the reason"});
    makeService();
    ASSERT_TRUE(PeakResident::reset());
    const qint64 before = PeakResident::currentBytes();
    const std::string text = runTask(service->preload());
    const qint64 grown = PeakResident::peakBytes() - before;
    const std::string prefix = "Core startup failed: Core exited before connecting (code 1): …";
    ASSERT_EQ(text.substr(0, prefix.size()), prefix) << text.substr(0, 200);
    EXPECT_TRUE(text.ends_with("xxxxthe reason")) << text.substr(text.size() - std::min<std::size_t>(text.size(), 200));
    EXPECT_LE(text.size(), prefix.size() + std::size_t(CoreChannel::kErrorOutputTailBytes));
    std::size_t logged = 0;
    for (const std::string &line : debugLines)
        logged += line.size();
    EXPECT_LE(logged, 3 * std::size_t(CoreChannel::kErrorOutputTailBytes)) << "the log took the whole output";
    if (kPeakResidentMeaningful) {
        EXPECT_LT(grown, 48LL * 1024 * 1024) << "the process held the error output";
    }
}

TEST_F(CoreChannelTest, UnavailableServerFailsEveryStart)
{
    int attempts = 0;
    CoreChannel::Dependencies deps;
    deps.listen = [&attempts](QTcpServer &) {
        ++attempts;
        return false;
    };
    makeService(std::move(deps));
    auto preload = service->preload();
    clock->advance(399ms);
    EXPECT_EQ(attempts, 2);
    clock->advance(1ms);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(runTask(std::move(preload)), "Core startup failed: Core control server is unavailable");
    EXPECT_FALSE(runTask(service->destroy()));
}

TEST_F(CoreChannelTest, DroppedLinesKeepTheConnectionUsable)
{
    // Before the answer: "{}", a line without "method", a non-object, an unknown method, an
    // answer to an unknown id, invalid UTF-8 and text that is not JSON; ended by "\n", "\r" and
    // "\r\n".
    setModes({"junk-before=getMemory", "code1=getTraffic", "wrong-kind=getTotalTraffic"});
    startCore();
    EXPECT_FALSE(runTask(service->getMemory()).empty());
    EXPECT_EQ(countDebug("Core socket read failed: "), 1u);
    EXPECT_EQ(countDebug("Core response parse failed: "), 5u);

    // "code": 1 and an answer of the wrong kind are dropped: the callers end at their time-outs.
    bool trafficDone = false;
    bool totalDone = false;
    std::string traffic = "unset";
    auto trafficCall = [&]() -> QCoro::Task<void> {
        traffic = co_await service->getTraffic(false);
        trafficDone = true;
    };
    auto totalCall = [&]() -> QCoro::Task<void> {
        co_await service->getTotalTraffic(false);
        totalDone = true;
    };
    trafficCall();
    totalCall();
    // An answer that arrives after both lines shows they were read.
    EXPECT_FALSE(runTask(service->getMemory()).empty());
    EXPECT_FALSE(trafficDone);
    EXPECT_FALSE(totalDone);
    clock->advance(CoreChannel::kDefaultTimeout);
    EXPECT_TRUE(trafficDone);
    EXPECT_TRUE(totalDone);
    EXPECT_EQ(traffic, "");
    clock->advance(300ms);
    EXPECT_EQ(service->pendingRequestCount(), 0u);
    EXPECT_TRUE(listener.crashes.empty());
}

TEST_F(CoreChannelTest, LateAnswerIsDroppedAfterTheTimeOut)
{
    setModes({"late=getIsInit"}); // held until the next request arrives
    startCore();
    bool done = false;
    bool initialised = true;
    auto call = [&]() -> QCoro::Task<void> {
        initialised = co_await service->isInit();
        done = true;
    };
    call();
    clock->advance(CoreCalls::kIsInitTimeout);
    EXPECT_TRUE(done);
    EXPECT_FALSE(initialised);
    clock->advance(300ms);
    EXPECT_EQ(service->pendingRequestCount(), 0u);
    // The held answer now arrives first and finds nobody waiting.
    EXPECT_FALSE(runTask(service->getMemory()).empty());
    EXPECT_EQ(countDebug("Core response parse failed: "), 0u);
}

TEST_F(CoreChannelTest, UnansweredCallsEndEachAtItsOwnDeadlineWhateverTheirOrder)
{
    // Answers of the wrong kind are dropped, so these calls wait for their limits. Started
    // together, the limits out of order; each caller gets nothing exactly at its own limit, and
    // its entry goes 300 ms after it.
    setModes({"wrong-kind=getTotalTraffic"});
    startCore();
    struct Call
    {
        Millis limit;
        bool done = false;
        bool answered = true;
    };
    std::vector<Call> calls{{5000ms}, {1000ms}, {3000ms}, {1000ms}};
    auto wait = [&](Call &call) -> QCoro::Task<void> {
        auto answer = co_await service->invokeCall(ActionMethod::getTotalTraffic, false, call.limit, AnswerKind::text);
        call.answered = answer.has_value();
        call.done = true;
    };
    for (auto &call : calls)
        wait(call);
    // A later answer shows the dropped ones were read.
    EXPECT_FALSE(runTask(service->getMemory()).empty());
    auto doneMask = [&] {
        std::string mask;
        for (const auto &call : calls)
            mask += call.done ? '1' : '0';
        return mask;
    };
    struct Step
    {
        Millis advance;
        const char *done;
        std::size_t pending;
    };
    const Step steps[] = {
        {999ms, "0000", 4}, {1ms, "0101", 4},    {300ms, "0101", 2}, {1699ms, "0101", 2},
        {1ms, "0111", 2},   {300ms, "0111", 1}, {1700ms, "1111", 1}, {300ms, "1111", 0},
    };
    Millis elapsed{0};
    for (const auto &step : steps) {
        clock->advance(step.advance);
        elapsed += step.advance;
        EXPECT_EQ(doneMask(), step.done) << "at " << elapsed.count() << " ms";
        EXPECT_EQ(service->pendingRequestCount(), step.pending) << "at " << elapsed.count() << " ms";
    }
    for (const auto &call : calls)
        EXPECT_FALSE(call.answered);

    // The channel keeps working with one timer re-armed as calls come and go.
    EXPECT_FALSE(runTask(service->getMemory()).empty());
}

TEST_F(CoreChannelTest, CoreClosingItsSideGivesExactlyOneCrashEvent)
{
    startCore();
    const qint64 pid = service->ownedProcessId();
    EXPECT_TRUE(runTask(service->crash()));
    ASSERT_TRUE(waitUntil([&] { return !listener.crashes.empty(); }));
    ASSERT_TRUE(waitUntil([&] { return !processAlive(pid); }));
    settle(50);
    EXPECT_EQ(listener.crashes, std::vector<std::string>{"socket done"});
    // Lost: a call now finds a dead socket and ends with its default.
    EXPECT_EQ(runTask(service->getMemory()), "");
    EXPECT_TRUE(runTask(service->shutdown(false)));
}

TEST_F(CoreChannelTest, ALineOverTheLimitDropsTheCoreAsFaulty)
{
    // 256 MiB without a line end: the channel keeps at most the limit, then lets the core go.
    setModes({"endless-line=268435456"});
    ASSERT_TRUE(PeakResident::reset());
    const qint64 before = PeakResident::currentBytes();
    startCore();
    const qint64 pid = service->ownedProcessId();
    ASSERT_TRUE(waitUntil([&] { return !listener.crashes.empty(); }, std::chrono::seconds(60)));
    const qint64 grown = PeakResident::peakBytes() - before;
    settle(50);
    EXPECT_EQ(listener.crashes,
              std::vector<std::string>{"the core sent a line of more than 64 MiB; its connection was dropped"});
    EXPECT_EQ(countDebug("Core connection dropped: the core sent a line of more than 64 MiB"), 1u);
    EXPECT_FALSE(service->isAttached());
    if (kPeakResidentMeaningful) {
        EXPECT_LT(grown, CoreChannel::kMaxLineBytes + 48LL * 1024 * 1024) << "the process held more than the limit";
    }
    EXPECT_TRUE(runTask(service->shutdown(false)));
    EXPECT_TRUE(waitUntil([&] { return !processAlive(pid); }));
}

TEST_F(CoreChannelTest, WaitingCallersGetNothingAtOnceOnShutdown)
{
    setModes({"late=getMemory"});
    startCore();
    bool done = false;
    std::string memory = "unset";
    auto call = [&]() -> QCoro::Task<void> {
        memory = co_await service->getMemory();
        done = true;
    };
    call();
    ASSERT_TRUE(waitUntil([&] { return service->pendingRequestCount() == 1; }));
    auto stopping = service->shutdown(false);
    EXPECT_TRUE(done) << "no virtual time passed";
    EXPECT_EQ(memory, "");
    EXPECT_EQ(service->pendingRequestCount(), 0u);
    EXPECT_TRUE(runTask(std::move(stopping)));
}

TEST_F(CoreChannelTest, CoreIgnoringTerminateIsKilledAfterThreeSeconds)
{
    setModes({"ignore-term"});
    startCore();
    const qint64 pid = service->ownedProcessId();
    bool stopped = false;
    auto stop = [&]() -> QCoro::Task<void> {
        co_await service->shutdown(false);
        stopped = true;
    };
    stop();
    settle(200);
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(processAlive(pid)) << "terminate must not end it";
    clock->advance(CoreChannel::kProcessExitWait);
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    EXPECT_FALSE(processAlive(pid));
    EXPECT_EQ(countDebug("Core process did not exit within 3 s"), 1u);
}

// The exit's time limit may end the application while a stop still waits for a core that ignores
// the request to end; the core is no longer in the slot then, and must be killed all the same.
TEST_F(CoreChannelTest, ACoreBeingStoppedIsKilledWhenTheApplicationEnds)
{
    for (const bool byExit : {true, false}) {
        setModes({"ignore-term"});
        startCore();
        const qint64 pid = service->ownedProcessId();
        auto stopping = service->shutdown(false);
        settle(100);
        ASSERT_TRUE(processAlive(pid));
        ASSERT_EQ(service->ownedProcessId(), 0) << "taken out of the slot while it waits";
        if (byExit)
            service->killStartedCores(); // the exit's last step
        else
            service.reset(); // the process ends with the channel
        EXPECT_TRUE(waitUntil([&] { return !processAlive(pid); })) << (byExit ? "exit" : "destructor");
        service.reset();
    }
}

TEST_F(CoreChannelTest, ForeignConnectionsAreClosedAtOnce)
{
    makeService();
    const quint16 port = runTask(service->serverPort());
    ASSERT_GT(port, 0);

    auto connectForeign = [port]() {
        QTcpSocket foreign;
        QByteArray received;
        bool closedByPeer = false;
        QObject::connect(&foreign, &QTcpSocket::readyRead, [&] { received += foreign.readAll(); });
        QObject::connect(&foreign, &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError error) {
            closedByPeer = error == QAbstractSocket::RemoteHostClosedError;
        });
        foreign.connectToHost(QHostAddress::LocalHost, port);
        foreign.write("{\"method\":\"getMemory\",\"data\":\"\",\"id\":\"\"}\n");
        // Closed by the app without a word.
        EXPECT_TRUE(waitUntil([&] { return closedByPeer; }));
        EXPECT_TRUE(received.isEmpty());
    };
    connectForeign(); // nothing is being started
    startCore();
    connectForeign(); // a core runs, but this is not it
    EXPECT_EQ(countDebug("Core connection refused"), 2u);
    EXPECT_FALSE(runTask(service->getMemory()).empty());
    settle(50);
    EXPECT_TRUE(listener.crashes.empty());
}

TEST_F(CoreChannelTest, SecondConnectionOfTheStartedCoreReplacesTheFirst)
{
    setModes({"connect-twice"});
    startCore();
    // Both connections come from the started process; the newer one stays attached.
    ASSERT_TRUE(waitUntil([&] { return countDebug("Core connection replaced") == 1; }, 30s));
    settle(50);
    EXPECT_FALSE(runTask(service->getMemory()).empty());
    EXPECT_TRUE(listener.crashes.empty()) << "the replaced socket was closed by the app";
    EXPECT_EQ(countDebug("Core connection refused"), 0u);
}

TEST_F(CoreChannelTest, EventLinesReachTheListeners)
{
    setModes({R"(event={"type":"crash","data":"core panic"})", R"(event={"type":"loaded","data":"provider-a"})",
              R"(event={"type":"delay","data":{"name":"n1","url":"http://t/","value":42.9}})",
              R"(event={"type":"bogus","data":1})", R"(event={"type":"loaded","data":7})"});
    startCore();
    ASSERT_TRUE(waitUntil([&] { return listener.loaded.size() == 1 && listener.delays.size() == 1; }));
    EXPECT_EQ(listener.crashes, std::vector<std::string>{"core panic"});
    EXPECT_EQ(listener.loaded, std::vector<std::string>{"provider-a"});
    EXPECT_EQ(listener.delays, (std::vector<Delay>{Delay{"n1", "http://t/", 42}}));
    ASSERT_TRUE(waitUntil([&] { return countDebug("[CORE_EVENT] dispatch failed: ") == 1; }));
    EXPECT_EQ(countDebug("Core response parse failed: "), 1u) << "the unknown event type";
}

TEST_F(CoreChannelTest, CallsWithoutCoreEndWithTheirDefaultsAfterTheSocketWait)
{
    makeService();
    std::vector<std::string> texts(4, "unset");
    bool boolean = true;
    std::optional<Result<Json>> config;
    const ChangeProxyParams change{"g", "p"};
    const SetupParams setup;
    auto calls = [&]() -> QCoro::Task<void> {
        texts[0] = co_await service->changeProxy(change);
        co_return;
    };
    calls();
    auto more = [&]() -> QCoro::Task<void> {
        texts[1] = co_await service->setupConfig(setup);
        co_return;
    };
    more();
    auto delay = [&]() -> QCoro::Task<void> {
        texts[2] = co_await service->asyncTestDelay(std::string("http://t/"), std::string("n1"));
        co_return;
    };
    delay();
    auto memory = [&]() -> QCoro::Task<void> {
        texts[3] = co_await service->getMemory();
        co_return;
    };
    memory();
    const QString file = QStringLiteral("/tmp/x");
    auto listenerCall = [&]() -> QCoro::Task<void> {
        boolean = co_await service->startListener();
        config = co_await service->getConfig(file);
    };
    listenerCall();
    clock->advance(CoreCalls::kSocketWait - 1ms);
    EXPECT_EQ(texts[0], "unset");
    clock->advance(1ms);
    EXPECT_EQ(texts[0], "Core did not confirm proxy change");
    EXPECT_EQ(texts[1], "Core did not answer setupConfig");
    EXPECT_EQ(fromJson<Delay>(Json::parse(texts[2])), (Delay{"n1", "http://t/", -1}));
    EXPECT_EQ(texts[3], "");
    EXPECT_FALSE(boolean);
    clock->advance(CoreCalls::kSocketWait);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->message, "Core did not answer getConfig");
    EXPECT_EQ(countDebug("Invoke pre "), 6u);
}

TEST_F(CoreChannelTest, AnswerOfManyReadSlicesArrivesWholeBesideShortOnes)
{
    // A configuration whose answer spans many read slices, with names of two- and three-byte
    // characters, so slices end inside characters as well as between lines.
    constexpr int kProxies = 20000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.yaml"));
    std::string yaml = "proxies:\n";
    // Names long enough for an answer of more than eight slices.
    auto name = [](int i) { return "n\xc3\xa9\xe7\xaf\x80-" + std::to_string(i) + std::string(440, 'x'); };
    for (int i = 0; i < kProxies; ++i)
        yaml += "  - {name: " + name(i) + ", type: socks5, server: 127.0.0.1, port: " + std::to_string(1000 + i % 60000) + "}\n";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(yaml.data(), qint64(yaml.size()));
    out.close();

    startCore();
    // A loaded machine (the sanitizer build on two cores) may take longer than a call's own wait for
    // the core to connect; what this case checks begins once it has.
    ASSERT_TRUE(waitUntil([&] { return service->isAttached(); }, std::chrono::seconds(120)));
    std::optional<Result<Json>> config;
    std::string memoryBefore;
    std::string memoryAfter;
    auto calls = [&]() -> QCoro::Task<void> {
        config = co_await service->getConfig(file);
    };
    calls();
    auto shortCalls = [&]() -> QCoro::Task<void> {
        memoryBefore = co_await service->getMemory();
        memoryAfter = co_await service->getMemory();
    };
    shortCalls();
    ASSERT_TRUE(waitUntil([&] { return config.has_value() && !memoryAfter.empty(); }, std::chrono::seconds(120)));
    ASSERT_TRUE(config->isSuccess()) << config->message;
    ASSERT_TRUE(config->data.has_value());
    const Json &proxies = (*config->data)["proxies"];
    ASSERT_EQ(proxies.size(), std::size_t(kProxies));
    EXPECT_GT(proxies.dump().size(), std::size_t(8 * CoreChannel::kReadSliceBytes));
    for (int i : {0, 1, kProxies / 2, kProxies - 1})
        EXPECT_EQ(proxies[std::size_t(i)]["name"], name(i));
    EXPECT_FALSE(memoryBefore.empty());
    EXPECT_EQ(countDebug("Core socket read failed: "), 0u);
    EXPECT_EQ(countDebug("Core response parse failed: "), 0u);
}

TEST_F(CoreChannelTest, UnansweredDecisionsFailWithTheirOwnText)
{
    setModes({"late=validateConfig", "late=updateConfig", "late=deleteFile", "late=updateExternalProvider",
              "late=sideLoadExternalProvider", "late=setupConfig", "late=getConfig"});
    startCore();
    std::vector<std::string> texts;
    std::optional<Result<Json>> config;
    const QString file = QStringLiteral("/tmp/a.yaml");
    const QString missing = QStringLiteral("/tmp/none");
    const UpdateParams update;
    const SetupParams setup;
    auto calls = [&]() -> QCoro::Task<void> {
        texts.push_back(co_await service->validateConfig(file));
        texts.push_back(co_await service->updateConfig(update));
        texts.push_back(co_await service->deleteFile(missing));
        texts.push_back(co_await service->updateExternalProvider(std::string("p")));
        texts.push_back(co_await service->sideLoadExternalProvider(std::string("p"), std::string("x")));
        texts.push_back(co_await service->setupConfig(setup));
        config = co_await service->getConfig(file);
    };
    calls();
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(waitUntil([&] { return service->pendingRequestCount() == 1; }));
        clock->advance(CoreChannel::kDefaultTimeout);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Core did not answer validateConfig", "Core did not answer updateConfig",
                         "Core did not answer deleteFile", "Core did not answer updateExternalProvider",
                         "Core did not answer sideLoadExternalProvider", "Core did not answer setupConfig"}));
    ASSERT_TRUE(config.has_value());
    EXPECT_FALSE(config->isSuccess());
    EXPECT_EQ(config->message, "Core did not answer getConfig");
}

TEST_F(CoreChannelTest, HelperStartedCoreIsAcceptedByItsExecutable)
{
    auto helper = std::make_shared<FakeHelper>();
    CoreChannel::Dependencies deps;
    deps.helper = helper;
    makeService(std::move(deps));
    EXPECT_EQ(runTask(service->preload()), "");
    EXPECT_EQ(service->ownedProcessId(), 0) << "the helper owns this core";
    EXPECT_FALSE(runTask(service->getMemory()).empty());
    EXPECT_TRUE(runTask(service->shutdown(false)));
    EXPECT_EQ(helper->stops, 1);
}

TEST_F(CoreChannelTest, HelperFailuresCleanUp)
{
    auto refusing = std::make_shared<FakeHelper>();
    refusing->startsCore = false;
    refusing->accepts = false;
    CoreChannel::Dependencies deps;
    deps.helper = refusing;
    makeService(std::move(deps));
    EXPECT_EQ(runTask(service->preload()), "Core startup failed: Privileged core helper failed to start the core");
    EXPECT_EQ(refusing->stops, 0);

    // Accepted, but the core never connects: after 12 s the helper is asked to stop it.
    refusing->accepts = true;
    auto preload = service->preload();
    ASSERT_TRUE(waitUntil([&] { return clock->pendingTimers() > 0; }));
    clock->advance(CoreChannel::kConnectWait);
    EXPECT_EQ(runTask(std::move(preload)), "Core startup failed: Core did not connect within 12 s");
    EXPECT_EQ(refusing->stops, 1);
}

} // namespace
