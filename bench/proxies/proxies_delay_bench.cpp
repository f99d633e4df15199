// A full latency test of 1,000 loopback nodes through the stand-in core (batches of 100, marks,
// results into the delay store), beside the bare cost of 1,000 TCP connects to the same nodes
// made from this process 100 at a time. The ratio is what the test adds over the network work.
//   build/ci/bench/proxies_delay_bench
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <memory>

#include "support/run_environment.h"
#include "views/proxies/delay_test_runner.h"
#include "views/proxies/proxies_fixture.h"

namespace {

using namespace proxies_test;

constexpr int kNodes = 1000;

struct Setup
{
    LoopbackNodes nodes{8};
    std::unique_ptr<CoreFixture> fixture;
    std::vector<Proxy> proxies;

    Setup()
    {
        SubscriptionProfile document;
        document.proxyCount = kNodes;
        document.autoMembers = 0;
        document.ports = nodes.ports;
        fixture = std::make_unique<CoreFixture>(document.document());
        fixture->startCore();
        proxies = fixture->group("Proxy")->all;
    }
};

std::unique_ptr<Setup> theSetup;

Setup &setup()
{
    if (!theSetup)
        theSetup = std::make_unique<Setup>();
    return *theSetup;
}

void BM_DelayTest1000LoopbackNodes(benchmark::State &state)
{
    Setup &s = setup();
    DelayTestRunner runner(*s.fixture->controller);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        s.fixture->drive(runner.delayTest(s.proxies, std::nullopt));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

// 1,000 connects to the same nodes, 100 in flight at a time, each closed once connected.
void BM_BareConnects1000(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int batch = 0; batch < kNodes / 100; ++batch) {
            int pending = 100;
            std::vector<std::unique_ptr<QTcpSocket>> sockets;
            for (int i = 0; i < 100; ++i) {
                auto socket = std::make_unique<QTcpSocket>();
                QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(), [&pending, raw = socket.get()] {
                    raw->abort();
                    --pending;
                });
                QObject::connect(socket.get(), &QTcpSocket::errorOccurred, socket.get(), [&pending](QAbstractSocket::SocketError) { --pending; });
                socket->connectToHost(QHostAddress::LocalHost, quint16(s.nodes.ports[std::size_t(batch * 100 + i) % s.nodes.ports.size()]));
                sockets.push_back(std::move(socket));
            }
            while (pending > 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

BENCHMARK(BM_BareConnects1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DelayTest1000LoopbackNodes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // File locations and a debouncer as the application services install them for a run.
    ScopedRunEnvironment run;
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theSetup.reset();
    return 0;
}
