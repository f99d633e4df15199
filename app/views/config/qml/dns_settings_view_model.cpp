#include "dns_settings_view_model.h"

#include "providers/settings_providers.h"
#include "state/provider_container.h"

DnsSettingsViewModel::DnsSettingsViewModel(QObject *parent) : DnsSettingsViewModel(nullptr, parent) {}

DnsSettingsViewModel::DnsSettingsViewModel(state::ProviderContainer *container, QObject *parent)
    : QObject(parent), m_container(container)
{
    if (!m_container && !state::ProviderContainer::global())
        return;
    m_config = this->container().listen(patchClashConfigProvider, [this](const ClashConfig &) { refresh(); });
    m_flag = this->container().listen(overrideDnsProvider, [this](const bool &) { refresh(); });
    refresh();
}

state::ProviderContainer &DnsSettingsViewModel::container() const
{
    return m_container ? *m_container : *state::ProviderContainer::global();
}

void DnsSettingsViewModel::refresh()
{
    const bool on = container().read(overrideDnsProvider) && container().read(patchClashConfigProvider).dns.enable;
    if (on == m_overrideOn)
        return;
    m_overrideOn = on;
    emit overrideOnChanged();
}

void DnsSettingsViewModel::setOverride(bool on)
{
    container().notifier(patchClashConfigProvider).update([on](const ClashConfig &c) {
        ClashConfig next = c;
        next.dns.enable = on;
        return next;
    });
    container().notifier(overrideDnsProvider).setState(on);
}

void DnsSettingsViewModel::resetDns()
{
    container().notifier(patchClashConfigProvider).update([](const ClashConfig &c) {
        ClashConfig next = c;
        next.dns = Dns{};
        return next;
    });
}
