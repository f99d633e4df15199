#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "state/subscription.h"

namespace state {
class ProviderContainer;
}

// The DNS page's override switch (on exactly when the override flag and the DNS section's
// enable are both on) and the reset of the DNS section.
class DnsSettingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool overrideOn READ overrideOn NOTIFY overrideOnChanged)

public:
    explicit DnsSettingsViewModel(QObject *parent = nullptr);
    explicit DnsSettingsViewModel(state::ProviderContainer *container, QObject *parent = nullptr);

    bool overrideOn() const { return m_overrideOn; }

    // The DNS section's enable first, then the override flag, both to `on`.
    Q_INVOKABLE void setOverride(bool on);
    // The DNS section back to its defaults; the override flag stays.
    Q_INVOKABLE void resetDns();

signals:
    void overrideOnChanged();

private:
    state::ProviderContainer &container() const;
    void refresh();

    state::ProviderContainer *m_container = nullptr;
    bool m_overrideOn = false;
    state::Subscription m_config;
    state::Subscription m_flag;
};
