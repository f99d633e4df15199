/*
 * Supplies the speed, traffic and memory cards. The speed and traffic models listen to a provider
 * from classBegin on, emit changed() when it reports, and read it again in their getters. The
 * memory model has no provider to follow: it measures by polling, stores the sum in a figure
 * shared by all its instances, and schedules the next poll when one is done. Its coroutine can
 * outlive the card, so an alive flag guards each return to the object.
 */
#include "traffic_card_models.h"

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
    // Being static, it outlives the cards: a new one shows the last stored figure until its own
    // poll replaces it.
    static double bytes = 0;
    return bytes;
}

std::vector<Traffic> samplesOf(const ScreenServices &services)
{
    // Without services the getters work on an empty sample list.
    if (!services.ready())
        return {};
    return services.container->read(trafficsProvider).list();
}

QString sizeText(double bytes)
{
    return QString::fromStdString(NumExt::traffic(bytes).show());
}

} // namespace

NetworkSpeedModel::NetworkSpeedModel(QObject *parent) : QObject(parent) {}

void NetworkSpeedModel::classBegin()
{
    m_services = ScreenServices::of(this);
    if (m_services.ready())
        m_subscription = m_services.container->listen(trafficsProvider, [this](const auto &) { emit changed(); });
}

QString NetworkSpeedModel::upText() const
{
    return "\u2191 " + sizeText(DashboardFigures::lastSample(samplesOf(m_services)).up) + "/s";
}

QString NetworkSpeedModel::downText() const
{
    return "\u2193 " + sizeText(DashboardFigures::lastSample(samplesOf(m_services)).down) + "/s";
}

QString NetworkSpeedModel::speedText() const
{
    return QString::fromStdString(DashboardFigures::lastSample(samplesOf(m_services)).speedText());
}

QVariantList NetworkSpeedModel::points() const
{
    QVariantList list;
    // The inner QVariant keeps each point as one element. Appending the bare list would splice it
    // in, so points (0, 5) and (1, 7) would become 0, 5, 1, 7 instead of two pairs.
    for (const auto &[x, y] : DashboardFigures::speedPoints(samplesOf(m_services)))
        list.append(QVariant(QVariantList{x, y}));
    return list;
}

TrafficUsageModel::TrafficUsageModel(QObject *parent) : QObject(parent) {}

void TrafficUsageModel::classBegin()
{
    m_services = ScreenServices::of(this);
    if (m_services.ready())
        m_subscription = m_services.container->listen(totalTrafficProvider, [this](const auto &) { emit changed(); });
}

double TrafficUsageModel::up() const
{
    return m_services.ready() ? m_services.container->read(totalTrafficProvider).up : 0;
}

double TrafficUsageModel::down() const
{
    return m_services.ready() ? m_services.container->read(totalTrafficProvider).down : 0;
}

MemoryInfoModel::MemoryInfoModel(QObject *parent) : QObject(parent) {}

void MemoryInfoModel::classBegin()
{
    m_services = ScreenServices::of(this);
    // Must follow the line above, since the poll reads m_services. It runs without services too,
    // and then counts this process alone.
    poll();
}

MemoryInfoModel::~MemoryInfoModel()
{
    *m_alive = false;
    // Stops a poll that is scheduled; the flag deals with a reading still waiting for the core.
    m_timer.cancel();
}

double MemoryInfoModel::bytes() const
{
    return sharedMemory();
}

void MemoryInfoModel::poll()
{
    std::shared_ptr<bool> alive = m_alive;
    auto reading = [](MemoryInfoModel *self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
        // Starts from this process's own memory, or 0 if it can't be read. The core's share is
        // added only after a successful answer, so a failed request still leaves a usable figure.
        double bytes = double(DashboardFigures::ownResidentBytes().value_or(0));
        const bool connected = self->m_services.ready()
                               && self->m_services.container->read(coreStatusProvider) == CoreStatus::connected;
        if (connected) {
            try {
                auto asking = coreClient().getMemory();
                bytes += double(co_await std::move(asking));
            } catch (...) {
                commonPrint().log("Reading the core's memory failed: " + describeException(std::current_exception()));
            }
        }
        // The card may have gone while the core was answering; self is not used between the wait
        // and this test.
        if (!*alive)
            co_return;
        sharedMemory() = bytes;
        emit self->changed();
        std::weak_ptr<bool> weak = alive;
        // Scheduled only after the reading has ended, so one card's polls never overlap. The weak
        // pointer lets the flag be freed with the card.
        self->m_timer = scheduler().singleShot(kPollInterval, [self, weak] {
            if (!weak.expired() && *weak.lock())
                self->poll();
        });
    };
    auto task = reading(this, alive);
    (void)task;
}

void MemoryInfoModel::press()
{
    if (!m_services.ready() || m_services.container->read(coreStatusProvider) != CoreStatus::connected)
        return;
    // Uses nothing of the card, so the request can finish without it. Errors are logged inside
    // because no caller waits for the task.
    auto collect = []() -> QCoro::Task<void> {
        try {
            auto asking = coreClient().requestGc();
            co_await std::move(asking);
        } catch (...) {
            commonPrint().log("Asking the core to collect garbage failed: " + describeException(std::current_exception()));
        }
    };
    auto collecting = collect();
    (void)collecting;
}
