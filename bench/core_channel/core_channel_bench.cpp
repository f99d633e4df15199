// Round trip of one core call and throughput of 10,000 pipelined calls against the stand-in core,
// beside a loopback echo doing the same message work: the client builds each request as JSON and
// writes it to a Qt socket, a blocking thread parses each line and answers with the JSON the core
// sends for forceGc, and the client parses every answer line. Goals: round trip within 1.5x of
// the echo, 10,000 pipelined calls within 3x. A blocking client of the stand-in core shows how
// much of the round trip is the stand-in's own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <QCoreApplication>
#include <QProcess>
#include <QTcpSocket>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "core/core_event_hub.h"
#include "core/core_channel.h"
#include "shell/event_loop_choice.h"
#include "support/qt_benchmarks.h"
#include "support/run_environment.h"

namespace {

constexpr int kPipelined = 10000;

template<typename T>
T drive(QCoro::Task<T> &&task)
{
    std::optional<T> value;
    auto driver = [](QCoro::Task<T> t, std::optional<T> &v) -> QCoro::Task<void> { v.emplace(co_await std::move(t)); };
    auto running = driver(std::move(task), value);
    while (!value)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return std::move(*value);
}

QString standinCorePath()
{
    const QString dir = qEnvironmentVariableIsEmpty("ORVANE_BIN_DIR") ? QCoreApplication::applicationDirPath() + "/../bin"
                                                                      : qEnvironmentVariable("ORVANE_BIN_DIR");
    return dir + "/VantorCore";
}

CoreChannel &core()
{
    static CoreEventHub events;
    static CoreChannel *service = [] {
        CoreChannel::Dependencies deps;
        deps.corePath = [] { return standinCorePath(); };
        deps.events = &events;
        auto *created = new CoreChannel(std::move(deps));
        const std::string failure = drive(created->preload());
        if (!failure.empty()) {
            std::fprintf(stderr, "%s\n", failure.c_str());
            std::exit(1);
        }
        return created;
    }();
    return *service;
}

using Json = nlohmann::ordered_json;

// Answers each request line the way the core answers forceGc.
class EchoServer
{
public:
    EchoServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::listen(m_listener, 1);
        socklen_t length = sizeof(address);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const int peer = ::accept(m_listener, nullptr, nullptr);
            int one = 1;
            ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            char buffer[65536];
            std::string pending;
            ssize_t n;
            while ((n = ::read(peer, buffer, sizeof(buffer))) > 0) {
                pending.append(buffer, size_t(n));
                std::string out;
                std::size_t start = 0;
                std::size_t end;
                while ((end = pending.find('\n', start)) != std::string::npos) {
                    const Json request = Json::parse(pending.begin() + std::ptrdiff_t(start),
                                                     pending.begin() + std::ptrdiff_t(end));
                    start = end + 1;
                    const Json answer = {{"method", request["method"]}, {"data", true}, {"id", request["id"]}, {"code", 0}};
                    out += answer.dump();
                    out += '\n';
                }
                pending.erase(0, start);
                for (std::size_t sent = 0; sent < out.size();)
                    sent += size_t(::write(peer, out.data() + sent, out.size() - sent));
            }
            ::close(peer);
        });
    }
    ~EchoServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_thread.joinable())
            m_thread.detach();
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

QTcpSocket &echoClient()
{
    static EchoServer server;
    static QTcpSocket *socket = [] {
        auto *s = new QTcpSocket();
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        s->connectToHost(QHostAddress::LocalHost, server.port());
        s->waitForConnected(5000);
        return s;
    }();
    return *socket;
}

// The stand-in core driven by a blocking client doing the echo's message work: the share of a
// call's round trip that is the stand-in's own (a Qt program, where the real core is not), so the
// channel's own cost is the core call's time less this one's beside the echo.
class RawStandinClient
{
public:
    RawStandinClient()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::listen(listener, 1);
        socklen_t length = sizeof(address);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_process.start(standinCorePath(), {QString::number(ntohs(address.sin_port))});
        m_peer = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        int one = 1;
        ::setsockopt(m_peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    }
    ~RawStandinClient()
    {
        ::close(m_peer);
        m_process.waitForFinished(3000);
    }

    // One request and its answer; false when the answer was not the expected one.
    bool call()
    {
        const std::string id = "forceGc#" + std::to_string(++m_next) + "abcdefgh";
        std::string line = Json{{"method", "forceGc"}, {"data", nullptr}, {"id", id}}.dump();
        line += '\n';
        for (std::size_t sent = 0; sent < line.size();) {
            const ssize_t n = ::write(m_peer, line.data() + sent, line.size() - sent);
            if (n <= 0)
                return false;
            sent += std::size_t(n);
        }
        for (;;) {
            std::size_t end;
            while ((end = m_pending.find('\n')) == std::string::npos) {
                char buffer[65536];
                const ssize_t n = ::read(m_peer, buffer, sizeof(buffer));
                if (n <= 0)
                    return false;
                m_pending.append(buffer, std::size_t(n));
            }
            const Json answer = Json::parse(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(end));
            m_pending.erase(0, end + 1);
            // Lines the stand-in sends of its own accord are skipped.
            if (answer.value("id", Json("")) == id)
                return answer["data"].is_boolean();
        }
    }

private:
    QProcess m_process;
    int m_peer = -1;
    std::uint64_t m_next = 0;
    std::string m_pending;
};

// Sends `count` requests, one socket write each as the channel does, and waits until every
// answer came back parsed; false when one was not a well-formed answer.
bool echoCalls(QTcpSocket &socket, int count)
{
    static std::uint64_t next = 0;
    for (int i = 0; i < count; ++i) {
        const Json request = {{"method", "forceGc"}, {"data", nullptr}, {"id", "forceGc#" + std::to_string(++next) + "abcdefgh"}};
        std::string line = request.dump();
        line += '\n';
        socket.write(line.data(), qint64(line.size()));
    }
    int received = 0;
    bool ok = true;
    QByteArray pending;
    while (received < count) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        pending += socket.readAll();
        qsizetype start = 0;
        qsizetype end;
        while ((end = pending.indexOf('\n', start)) >= 0) {
            const Json answer = Json::parse(pending.constData() + start, pending.constData() + end);
            ok = ok && answer["data"].is_boolean() && answer["id"].is_string();
            start = end + 1;
            ++received;
        }
        pending.remove(0, start);
    }
    return ok;
}

void BM_CoreRoundTrip(benchmark::State &state)
{
    CoreChannel &service = core();
    for (auto _ : state)
        benchmark::DoNotOptimize(drive(service.forceGc()));
}
BENCHMARK(BM_CoreRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_EchoRoundTrip(benchmark::State &state)
{
    QTcpSocket &socket = echoClient();
    for (auto _ : state)
        benchmark::DoNotOptimize(echoCalls(socket, 1));
}
BENCHMARK(BM_EchoRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_RawClientStandinRoundTrip(benchmark::State &state)
{
    RawStandinClient client;
    for (auto _ : state)
        if (!client.call())
            state.SkipWithError("the stand-in core did not answer");
}
BENCHMARK(BM_RawClientStandinRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_CorePipelined10k(benchmark::State &state)
{
    CoreChannel &service = core();
    for (auto _ : state) {
        std::vector<QCoro::Task<bool>> calls;
        calls.reserve(kPipelined);
        for (int i = 0; i < kPipelined; ++i)
            calls.push_back(service.forceGc());
        int answered = 0;
        for (auto &call : calls)
            answered += drive(std::move(call)) ? 1 : 0;
        if (answered != kPipelined)
            state.SkipWithError("a call went unanswered");
    }
    state.SetItemsProcessed(state.iterations() * kPipelined);
}
BENCHMARK(BM_CorePipelined10k)->Unit(benchmark::kMillisecond);

void BM_EchoPipelined10k(benchmark::State &state)
{
    QTcpSocket &socket = echoClient();
    for (auto _ : state)
        if (!echoCalls(socket, kPipelined))
            state.SkipWithError("an answer was malformed");
    state.SetItemsProcessed(state.iterations() * kPipelined);
}
BENCHMARK(BM_EchoPipelined10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // File locations and a debouncer as the application services install them for a run.
    ScopedRunEnvironment run;
    EventLoopChoice loopChoice;
    QCoreApplication app(argc, argv);
    loopChoice.release();
    initializeBenchmarks(argc, argv);
    CoreChannel &service = core();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    drive(service.shutdown(false));
    return 0;
}
