// Round trip of one core call and throughput of 10,000 pipelined calls against the stand-in core,
// beside a bare loopback echo of the same line sizes (a blocking echo thread, read by a Qt socket).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <QCoreApplication>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include "core/core_event_manager.h"
#include "core/core_service.h"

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

CoreService &core()
{
    static CoreEventManager events;
    static CoreService *service = [] {
        CoreService::Dependencies deps;
        deps.corePath = [] {
            const QString dir = qEnvironmentVariableIsEmpty("ORVANE_BIN_DIR")
                                    ? QCoreApplication::applicationDirPath() + "/../bin"
                                    : qEnvironmentVariable("ORVANE_BIN_DIR");
            return dir + "/VantorCore";
        };
        deps.events = &events;
        auto *created = new CoreService(std::move(deps));
        const std::string failure = drive(created->preload());
        if (!failure.empty()) {
            std::fprintf(stderr, "%s\n", failure.c_str());
            std::exit(1);
        }
        return created;
    }();
    return *service;
}

// The line the channel sends for one forceGc call, and roughly what comes back.
const QByteArray kLine = R"({"method":"forceGc","data":null,"id":"forceGc#1765700000000000abcdefgh"})"
                         "\n";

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
            ssize_t n;
            while ((n = ::read(peer, buffer, sizeof(buffer))) > 0)
                for (ssize_t sent = 0; sent < n;)
                    sent += ::write(peer, buffer + sent, size_t(n - sent));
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

// Sends `count` lines at once and waits until as many lines came back.
void echoLines(QTcpSocket &socket, int count)
{
    QByteArray batch;
    batch.reserve(kLine.size() * count);
    for (int i = 0; i < count; ++i)
        batch += kLine;
    socket.write(batch);
    int received = 0;
    QByteArray pending;
    while (received < count) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        pending += socket.readAll();
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            pending.remove(0, end + 1);
            ++received;
        }
    }
}

void BM_CoreRoundTrip(benchmark::State &state)
{
    CoreService &service = core();
    for (auto _ : state)
        benchmark::DoNotOptimize(drive(service.forceGc()));
}
BENCHMARK(BM_CoreRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_EchoRoundTrip(benchmark::State &state)
{
    QTcpSocket &socket = echoClient();
    for (auto _ : state)
        echoLines(socket, 1);
}
BENCHMARK(BM_EchoRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_CorePipelined10k(benchmark::State &state)
{
    CoreService &service = core();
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
        echoLines(socket, kPipelined);
    state.SetItemsProcessed(state.iterations() * kPipelined);
}
BENCHMARK(BM_EchoPipelined10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CoreService &service = core();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    drive(service.shutdown(false));
    return 0;
}
