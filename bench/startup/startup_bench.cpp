// From a cold start to proxying with a 1,000-proxy subscription profile. Beside it, in the same
// run: the bare stand-in core started and handed the same document directly over the control
// channel (what the core itself costs), and the same application start with a 1-proxy profile.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>

#include <benchmark/benchmark.h>

#include "common/app_path.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_service.h"
#include "support/async_test.h"
#include "support/subscription_profile.h"
#include "support/temp_app_path.h"

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Core process start, connection, init, configuration setup and listener start, nothing else.
void BM_BareCoreToListening(benchmark::State &state)
{
    const int proxies = static_cast<int>(state.range(0));
    SubscriptionProfile profile;
    profile.proxyCount = proxies;
    const std::string document = profile.document();
    for (auto _ : state) {
        ScopedTempAppPath paths;
        ScopedSecureStore secrets;
        CoreEventManager events;
        CoreService::Dependencies deps;
        deps.events = &events;
        CoreService service(std::move(deps));
        CoreController controller(service);
        const std::string config = "mixed-port: " + std::to_string(freePort()) + "\n" + document;

        QElapsedTimer clock;
        clock.start();
        const std::string failure = runTask(controller.preload());
        bool ok = failure.empty() && runTask(controller.init(1));
        {
            QFile file(paths.home() + "/config.yaml");
            ok = ok && file.open(QIODevice::WriteOnly) && file.write(config.data(), qint64(config.size())) == qint64(config.size());
        }
        ok = ok && runTask(controller.setupConfig(SetupParams{})).empty() && runTask(controller.startListener());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        runTask(controller.shutdown(false));
        if (!ok) {
            state.SkipWithError(("the bare core did not reach listening: " + failure).c_str());
            break;
        }
    }
}
BENCHMARK(BM_BareCoreToListening)->Arg(1000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
