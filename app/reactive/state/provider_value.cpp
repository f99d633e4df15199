/*
 * Ties a provider, looked up by name in the registry, to QML properties. Changing the name or
 * argument and completing the component all lead to subscribe(), which replaces the subscription;
 * values then come back through its callback, and failures through the error property. assign()
 * goes the other way, into the provider.
 */
#include "state/provider_value.h"

#include <QQmlEngine>

#include "common/app_error.h"
#include "state/provider_registry.h"

ProviderValue::ProviderValue(QObject *parent) : QObject(parent) {}

ProviderValue::~ProviderValue() = default;

void ProviderValue::setProvider(const QString &name)
{
    if (name == m_provider)
        return;
    m_provider = name;
    emit providerChanged();
    subscribe();
}

void ProviderValue::setArg(const QVariant &arg)
{
    if (arg == m_arg)
        return;
    m_arg = arg;
    emit argChanged();
    subscribe();
}

void ProviderValue::componentComplete()
{
    m_complete = true;
    subscribe();
}

void ProviderValue::subscribe()
{
    // QML sets the properties one at a time before componentComplete(), so subscribing earlier
    // could watch a provider whose argument is not there yet.
    if (!m_complete)
        return;
    // Closed before the lookup, so a failed one leaves no listener on the previous provider.
    m_subscription.close();
    auto *container = state::ProviderContainer::global();
    const auto *entry = state::ProviderRegistry::instance().find(m_provider.toStdString());
    if (!container || !entry) {
        setError(container ? QStringLiteral("unknown provider ") + m_provider : QStringLiteral("no provider container"));
        return;
    }
    try {
        m_subscription = entry->watch(*container, m_arg, [this](const QVariant &value) {
            m_value = value;
            emit valueChanged();
        });
        // An empty text clears the error of an earlier attempt.
        setError({});
    } catch (...) {
        setError(QString::fromStdString(describeException(std::current_exception())));
    }
}

void ProviderValue::assign(const QVariant &value)
{
    auto *container = state::ProviderContainer::global();
    const auto *entry = state::ProviderRegistry::instance().find(m_provider.toStdString());
    if (!container || !entry || !entry->assign) {
        setError(QStringLiteral("cannot assign ") + m_provider);
        return;
    }
    try {
        entry->assign(*container, m_arg, value);
    } catch (...) {
        setError(QString::fromStdString(describeException(std::current_exception())));
    }
}

void ProviderValue::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void registerStateQmlTypes()
{
    qmlRegisterTypesAndRevisions<ProviderValue>("Orvane.State", 1);
}
