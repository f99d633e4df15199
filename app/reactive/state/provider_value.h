#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "state/subscription.h"

// Watches one provider from QML by its name, with an argument for families:
//   ProviderValue { id: nav; provider: "navigationStateProvider" }   -> nav.value
// The subscription lives exactly as long as the item, so a page that is left drops its watchers
// and auto-dispose providers start fresh next time.
class ProviderValue : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString provider READ provider WRITE setProvider NOTIFY providerChanged)
    Q_PROPERTY(QVariant arg READ arg WRITE setArg NOTIFY argChanged)
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit ProviderValue(QObject *parent = nullptr);
    ~ProviderValue() override;

    QString provider() const { return m_provider; }
    void setProvider(const QString &name);
    QVariant arg() const { return m_arg; }
    void setArg(const QVariant &arg);
    QVariant value() const { return m_value; }
    QString error() const { return m_error; }

    // Assigns the provider's state (view-local notifiers only).
    Q_INVOKABLE void assign(const QVariant &value);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void providerChanged();
    void argChanged();
    void valueChanged();
    void errorChanged();

private:
    void subscribe();
    void setError(const QString &error);

    QString m_provider;
    QVariant m_arg;
    QVariant m_value;
    QString m_error;
    bool m_complete = false;
    state::Subscription m_subscription;
};

// Registers the state layer's QML types under the module "Orvane.State".
void registerStateQmlTypes();
