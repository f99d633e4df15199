#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "state/subscription.h"

namespace state {
class ProviderContainer;
}

// The DNS page's override switch (on exactly when the override flag and the DNS section's
// enable are both on) and the reset of the DNS section.
class DnsSettingsViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool overrideOn READ overrideOn NOTIFY overrideOnChanged)

public:
    explicit DnsSettingsViewModel(QObject *parent = nullptr);
    // For tests: on the given container; the QML type takes its screens' (ScreenServices::of) when
    // QML begins it.
    explicit DnsSettingsViewModel(state::ProviderContainer *container, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    bool overrideOn() const { return m_overrideOn; }

    // The DNS section's enable first, then the override flag, both to `on`.
    Q_INVOKABLE void setOverride(bool on);
    // The DNS section back to its defaults; the override flag stays.
    Q_INVOKABLE void resetDns();

signals:
    void overrideOnChanged();

private:
    void use(state::ProviderContainer *container);
    state::ProviderContainer &container() const { return *m_container; }
    void refresh();

    state::ProviderContainer *m_container = nullptr;
    bool m_overrideOn = false;
    state::Subscription m_config;
    state::Subscription m_flag;
};
