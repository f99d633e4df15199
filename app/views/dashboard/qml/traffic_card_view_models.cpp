/*
 * Turns traffic samples, run totals and memory use into values for three cards. Speed and traffic
 * are read from their providers on demand, with changed() sent when a provider reports. Memory is
 * polled: each round adds the core's answer to this process's own figure, stores the sum for all
 * memory cards and sets the timer for the next round. The core is reached through the client in
 * the engine's services, which is tested for null apart from the container.
 */
#include "traffic_card_view_models.h"

#include "common/app_error.h"
#include "common/common_print.h"
#include "common/num_ext.h"
#include "common/traffic_show.h"
#include "core/core_client.h"
#include "providers/app_state_providers.h"
#include "state/state.h"
#include "views/dashboard/dashboard_figures.h"

namespace {

// One figure shared by every memory card.
double &sharedMemory()
{
    static double bytes = 0;
    return bytes;
}

std::vector<Traffic> samplesOf(const ScreenServices &services)
{
    if (!services.ready())
        return {};
    // The samples are read anew for each getter, so the texts and the chart points are not cached
    // between calls.
    return services.container->read(trafficsProvider).list();
}

QString sizeText(double bytes)
{
    return QString::fromStdString(NumExt::traffic(bytes).show());
}

} // namespace

NetworkSpeedViewModel::NetworkSpeedViewModel(QObject *parent) : QObject(parent) {}

void NetworkSpeedViewModel::classBegin()
{
    m_services = ScreenServices::of(this);
    if (m_services.ready())
        m_subscription = m_services.container->listen(trafficsProvider, [this](const auto &) { emit changed(); });
}

QString NetworkSpeedViewModel::upText() const
{
    // Shows the newest sample's upload figure with an up arrow in front and "/s" after it.
    return "\u2191 " + sizeText(DashboardFigures::lastSample(samplesOf(m_services)).up) + "/s";
}

QString NetworkSpeedViewModel::downText() const
{
    return "\u2193 " + sizeText(DashboardFigures::lastSample(samplesOf(m_services)).down) + "/s";
}

QString NetworkSpeedViewModel::speedText() const
{
    return QString::fromStdString(DashboardFigures::lastSample(samplesOf(m_services)).speedText());
}

QVariantList NetworkSpeedViewModel::points() const
{
    QVariantList list;
    for (const auto &[x, y] : DashboardFigures::speedPoints(samplesOf(m_services)))
        list.append(QVariant(QVariantList{x, y}));
    return list;
}

TrafficUsageViewModel::TrafficUsageViewModel(QObject *parent) : QObject(parent) {}

void TrafficUsageViewModel::classBegin()
{
    m_services = ScreenServices::of(this);
    if (m_services.ready())
        m_subscription = m_services.container->listen(totalTrafficProvider, [this](const auto &) { emit changed(); });
}

double TrafficUsageViewModel::up() const
{
    return m_services.ready() ? m_services.container->read(totalTrafficProvider).up : 0;
}

double TrafficUsageViewModel::down() const
{
    return m_services.ready() ? m_services.container->read(totalTrafficProvider).down : 0;
}

MemoryInfoViewModel::MemoryInfoViewModel(QObject *parent) : QObject(parent) {}

void MemoryInfoViewModel::classBegin()
{
    m_services = ScreenServices::of(this);
    // Comes after the services are set, because the first part of the poll already reads them.
    poll();
}

// The flag stops a reading that is waiting for the core, and the cancel stops one that has yet to
// begin.
MemoryInfoViewModel::~MemoryInfoViewModel()
{
    *m_alive = false;
    m_timer.cancel();
}

double MemoryInfoViewModel::bytes() const
{
    return sharedMemory();
}

void MemoryInfoViewModel::poll()
{
    std::shared_ptr<bool> alive = m_alive;
    // Self and the flag are parameters, not captures: the closure is gone once poll() returns, but
    // the coroutine's frame keeps its own copies of the parameters.
    auto reading = [](MemoryInfoViewModel *self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
        double bytes = double(DashboardFigures::ownResidentBytes().value_or(0));
        CoreClient *core = self->m_services.core;
        // Tested in this order so that the container is read only when the services are ready. If
        // any test fails, the figure is this process's memory alone.
        const bool connected = self->m_services.ready() && core
                               && self->m_services.container->read(coreStatusProvider) == CoreStatus::connected;
        if (connected) {
            try {
                auto asking = core->getMemory();
                // With 60 MB here and 40 MB in the core the sum is 100 MB; if the request throws,
                // nothing is added and 60 MB is stored.
                bytes += double(co_await std::move(asking));
            } catch (...) {
                commonPrint().log("Reading the core's memory failed: " + describeException(std::current_exception()));
            }
        }
        if (!*alive)
            co_return;
        // Every memory card reads this figure, but only the card that polled emits changed(); the
        // others show it after their own next poll.
        sharedMemory() = bytes;
        emit self->changed();
        std::weak_ptr<bool> weak = alive;
        // The interval starts when a reading ends, so an answer that takes 300 ms puts 2.3 s
        // between the starts of two polls.
        self->m_timer = scheduler().singleShot(kPollInterval, [self, weak] {
            if (!weak.expired() && *weak.lock())
                self->poll();
        });
    };
    auto task = reading(this, alive);
    (void)task;
}

void MemoryInfoViewModel::press()
{
    CoreClient *core = m_services.core;
    // Without a connected core there is nothing to ask, and the press is ignored.
    if (!m_services.ready() || !core || m_services.container->read(coreStatusProvider) != CoreStatus::connected)
        return;
    // Takes the client as a parameter and leaves the card alone, so it needs no alive flag. The
    // shown figure changes with a later poll, not with the press.
    auto collect = [](CoreClient *core) -> QCoro::Task<void> {
        try {
            auto asking = core->requestGc();
            co_await std::move(asking);
        } catch (...) {
            commonPrint().log("Asking the core to collect garbage failed: " + describeException(std::current_exception()));
        }
    };
    auto collecting = collect(core);
    (void)collecting;
}
