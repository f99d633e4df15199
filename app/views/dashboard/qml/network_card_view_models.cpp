/*
 * Feeds the public-address, intranet-address and quick-switch cards from the app's providers. In
 * classBegin each object takes its engine's services and listens to the providers it shows. The
 * listeners ignore the value they are given and just emit changed(); QML then calls the getters,
 * which read the providers again. The switch writes through the providers' notifiers, while the
 * intranet card keeps its reveal choice in the preferences, which it reaches by coroutines that
 * need no services.
 */
#include "network_card_view_models.h"

#include "common/preferences.h"
#include "enum/enum_traits.h"
#include "providers/app_state_providers.h"
#include "providers/network_detection.h"
#include "providers/settings_providers.h"
#include "state/state.h"
#include "views/dashboard/dashboard_figures.h"

NetworkDetectionViewModel::NetworkDetectionViewModel(QObject *parent) : QObject(parent) {}

void NetworkDetectionViewModel::classBegin()
{
    m_services = ScreenServices::of(this);
    if (m_services.ready())
        m_subscription = m_services.container->listen(networkDetectionProvider, [this](const auto &) { emit changed(); });
}

namespace {
NetworkDetectionState detectionOf(const ScreenServices &services)
{
    // Without services the container must not be touched, so the getters work on a default state
    // instead.
    return services.ready() ? services.container->read(networkDetectionProvider) : NetworkDetectionState{};
}
} // namespace

bool NetworkDetectionViewModel::hasInfo() const
{
    return detectionOf(m_services).ipInfo.has_value();
}

bool NetworkDetectionViewModel::loading() const
{
    return detectionOf(m_services).isLoading;
}

QString NetworkDetectionViewModel::ip() const
{
    const auto state = detectionOf(m_services);
    return state.ipInfo ? QString::fromStdString(state.ipInfo->ip) : QString();
}

QString NetworkDetectionViewModel::flag() const
{
    const auto state = detectionOf(m_services);
    return state.ipInfo ? QString::fromStdString(DashboardFigures::countryFlag(state.ipInfo->countryCode)) : QString();
}

IntranetIpViewModel::IntranetIpViewModel(QObject *parent) : QObject(parent)
{
    // The lambda captures nothing because its closure dies when the constructor returns, while the
    // coroutine may still be waiting for the preferences. Parameters are copied into the
    // coroutine's frame, so self and the alive flag stay readable there; the shared flag outlives
    // the object itself.
    auto reading = [](IntranetIpViewModel *self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
        auto opening = preferences().getInstance();
        const auto store = co_await std::move(opening);
        // The object may have been destroyed during the wait, so the flag is tested before self is
        // touched.
        if (!*alive)
            co_return;
        // A missing store or a key never written means hidden. Loading still counts as done then,
        // so that press() starts to work.
        self->m_revealed = store && store->getBool(kVisibleKey).value_or(false);
        self->m_loaded = true;
        emit self->changed();
    };
    auto task = reading(this, m_alive);
    (void)task;
}

IntranetIpViewModel::~IntranetIpViewModel()
{
    *m_alive = false;
}

void IntranetIpViewModel::classBegin()
{
    m_services = ScreenServices::of(this);
    if (m_services.ready())
        m_subscription = m_services.container->listen(localIpProvider, [this](const auto &) { emit changed(); });
}

bool IntranetIpViewModel::known() const
{
    return m_services.ready() && m_services.container->read(localIpProvider).has_value();
}

QString IntranetIpViewModel::address() const
{
    if (!m_services.ready())
        return {};
    // An unknown address and an empty one both come out as an empty string; known() tells them
    // apart.
    return QString::fromStdString(m_services.container->read(localIpProvider).value_or(""));
}

void IntranetIpViewModel::press()
{
    // A press before the stored choice arrives is dropped. Otherwise it could turn false into
    // true, only for the constructor's reading to set the stored false again.
    if (!m_loaded)
        return;
    m_revealed = !m_revealed;
    emit changed();
    // The new value is passed by copy and the object is not used, so this write can finish after
    // the card is gone and needs no alive flag.
    auto writing = [](bool value) -> QCoro::Task<void> {
        auto opening = preferences().getInstance();
        const auto store = co_await std::move(opening);
        if (store)
            store->setBool(kVisibleKey, value);
    };
    auto task = writing(m_revealed);
    (void)task;
}

QuickOptionViewModel::QuickOptionViewModel(QObject *parent) : QObject(parent) {}

void QuickOptionViewModel::classBegin()
{
    m_services = ScreenServices::of(this);
    if (!m_services.ready())
        return;
    // Both settings are watched whatever the kind is, since the kind can change later and stack()
    // and bypassCount() do not depend on it.
    m_subscriptions.push_back(m_services.container->listen(patchClashConfigProvider, [this](const auto &) { emit changed(); }));
    m_subscriptions.push_back(m_services.container->listen(networkSettingProvider, [this](const auto &) { emit changed(); }));
}

void QuickOptionViewModel::setKind(const QString &kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit changed();
}

bool QuickOptionViewModel::checked() const
{
    if (!m_services.ready())
        return false;
    if (m_kind == "tun")
        return m_services.container->read(patchClashConfigProvider).tun.enable;
    // Every kind other than "tun" reads the system proxy flag, even one that setChecked() would
    // ignore.
    return m_services.container->read(networkSettingProvider).systemProxy;
}

void QuickOptionViewModel::setChecked(bool checked)
{
    if (!m_services.ready())
        return;
    auto &c = *m_services.container;
    if (m_kind == "tun") {
        // Nothing is emitted here; changed() comes from the listeners set in classBegin.
        c.notifier(patchClashConfigProvider).update([checked](const ClashConfig &old) {
            ClashConfig next = old;
            next.tun.enable = checked;
            return next;
        });
    } else if (m_kind == "systemProxy") {
        c.notifier(networkSettingProvider).update([checked](const NetworkProps &old) {
            NetworkProps next = old;
            next.systemProxy = checked;
            return next;
        });
    }
}

QString QuickOptionViewModel::stack() const
{
    if (!m_services.ready())
        return {};
    return QString::fromStdString(std::string(enumName(m_services.container->read(patchClashConfigProvider).tun.stack)));
}

QStringList QuickOptionViewModel::stacks() const
{
    QStringList list;
    for (const TunStack stack : enumValues<TunStack>())
        list << QString::fromStdString(std::string(enumName(stack)));
    return list;
}

int QuickOptionViewModel::bypassCount() const
{
    return m_services.ready() ? int(m_services.container->read(networkSettingProvider).bypassDomain.size()) : 0;
}

void QuickOptionViewModel::setStack(const QString &stack)
{
    if (!m_services.ready())
        return;
    // The name is matched against the enum's own names, the same ones stacks() hands out; a name
    // that matches none leaves the settings as they are.
    for (const TunStack value : enumValues<TunStack>()) {
        if (stack.toStdString() != enumName(value))
            continue;
        m_services.container->notifier(patchClashConfigProvider).update([value](const ClashConfig &old) {
            ClashConfig next = old;
            next.tun.stack = value;
            return next;
        });
    }
}
