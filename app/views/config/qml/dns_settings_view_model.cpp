/*
 * Folds two stored settings into one switch and writes both back when it is flipped. use()
 * subscribes to the two providers, and a notice from either runs refresh(), which recomputes the
 * switch. The setters write to the container alone, so m_overrideOn changes through those notices.
 */
#include "dns_settings_view_model.h"

#include "providers/settings_providers.h"
#include "screen_services/screen_services.h"
#include "state/provider_container.h"

DnsSettingsViewModel::DnsSettingsViewModel(QObject *parent) : DnsSettingsViewModel(nullptr, parent) {}

DnsSettingsViewModel::DnsSettingsViewModel(state::ProviderContainer *container, QObject *parent) : QObject(parent)
{
    use(container);
}

void DnsSettingsViewModel::classBegin() { use(ScreenServices::of(this).container); }

void DnsSettingsViewModel::use(state::ProviderContainer *container)
{
    m_container = container;
    if (!m_container)
        return;
    m_config = m_container->listen(patchClashConfigProvider, [this](const ClashConfig &) { refresh(); });
    m_flag = m_container->listen(overrideDnsProvider, [this](const bool &) { refresh(); });
    refresh();
}

void DnsSettingsViewModel::refresh()
{
    // Both settings are read again whichever one changed: flag on with enable off gives off.
    const bool on = container().read(overrideDnsProvider) && container().read(patchClashConfigProvider).dns.enable;
    if (on == m_overrideOn)
        return;
    m_overrideOn = on;
    emit overrideOnChanged();
}

void DnsSettingsViewModel::setOverride(bool on)
{
    if (!m_container)
        return;
    // Starting with both off, this first write leaves the switch off because the flag is still
    // false; the second turns it on, so overrideOnChanged fires once.
    container().notifier(patchClashConfigProvider).update([on](const ClashConfig &c) {
        ClashConfig next = c;
        next.dns.enable = on;
        return next;
    });
    container().notifier(overrideDnsProvider).setState(on);
}

void DnsSettingsViewModel::resetDns()
{
    if (!m_container)
        return;
    container().notifier(patchClashConfigProvider).update([](const ClashConfig &c) {
        ClashConfig next = c;
        next.dns = Dns{};
        return next;
    });
}
