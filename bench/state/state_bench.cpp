// A provider update with 50 derived watchers, beside a bare signal/slot fan-out of the same shape:
// one source value, 50 derived values computed from it, each compared with its previous value and
// handed to one listener when it changed. The update goes the way it goes in the application: the
// container queues its flush on the event loop and the loop runs it (here: the posted events are
// delivered after each update). Goal: within 3x of the fan-out.
#include <QCoreApplication>
#include <QObject>

#include <benchmark/benchmark.h>

#include "support/qt_benchmarks.h"

#include "state/state.h"

namespace {

constexpr int kWatchers = 50;

struct Counter : state::Notifier<std::int64_t>
{
    std::int64_t build(state::Ref &) override { return 0; }
};

class Source : public QObject
{
    Q_OBJECT
public:
    void set(std::int64_t v)
    {
        if (v == m_value)
            return;
        m_value = v;
        emit changed(v);
    }

signals:
    void changed(std::int64_t value);

private:
    std::int64_t m_value = 0;
};

void ProviderFanOut(benchmark::State &s)
{
    state::NotifierProvider<Counter> source("source", state::Lifetime::keepAlive);
    std::vector<std::unique_ptr<state::Provider<std::int64_t>>> derived;
    for (int i = 0; i < kWatchers; ++i)
        derived.push_back(std::make_unique<state::Provider<std::int64_t>>(
            "derived", [&source, i](state::Ref &ref) { return ref.watch(source) * 3 + i; }));
    state::ProviderContainer c;
    std::int64_t sink = 0;
    std::vector<state::Subscription> subs;
    for (auto &d : derived)
        subs.push_back(c.listen(*d, [&sink](const std::int64_t &v) { sink += v; }));
    std::int64_t v = 0;
    for (auto _ : s) {
        c.notifier(source).setState(++v);
        // Runs the flush the container queued, as the event loop would.
        QCoreApplication::sendPostedEvents();
    }
    benchmark::DoNotOptimize(sink);
    s.SetItemsProcessed(s.iterations());
}
BENCHMARK(ProviderFanOut);

void SignalSlotFanOut(benchmark::State &s)
{
    Source source;
    std::int64_t sink = 0;
    std::vector<std::int64_t> last(kWatchers, 0);
    for (int i = 0; i < kWatchers; ++i)
        QObject::connect(&source, &Source::changed, [&sink, &last, i](std::int64_t value) {
            const std::int64_t next = value * 3 + i;
            if (next == last[i])
                return;
            last[i] = next;
            sink += next;
        });
    std::int64_t v = 0;
    for (auto _ : s)
        source.set(++v);
    benchmark::DoNotOptimize(sink);
    s.SetItemsProcessed(s.iterations());
}
BENCHMARK(SignalSlotFanOut);

// The event loop's share of ProviderFanOut: one queued call posted and delivered the same way.
// Posting wakes the loop unless a wake-up is already pending (Qt's own dispatcher, which the
// headless host runs); GLib's writes to its wake-up descriptor every time, a system call per post.
void QueuedCallAlone(benchmark::State &s)
{
    QObject context;
    std::int64_t sink = 0;
    for (auto _ : s) {
        QMetaObject::invokeMethod(&context, [&sink] { ++sink; }, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents();
    }
    benchmark::DoNotOptimize(sink);
    s.SetItemsProcessed(s.iterations());
}
BENCHMARK(QueuedCallAlone);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}

#include "state_bench.moc"
