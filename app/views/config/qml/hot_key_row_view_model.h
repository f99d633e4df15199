#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "state/subscription.h"

namespace state {
class ProviderContainer;
}

// One action's row on the hot-key page: its title and the text of its stored binding, watching
// only that action's binding.
class HotKeyRowViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString action READ action WRITE setAction NOTIFY actionChanged)
    Q_PROPERTY(QString title READ title NOTIFY actionChanged)
    Q_PROPERTY(QString bindingText READ bindingText NOTIFY bindingChanged)

public:
    explicit HotKeyRowViewModel(QObject *parent = nullptr);
    // For tests: a row of the given container (otherwise the one of the view-model's screens).
    HotKeyRowViewModel(state::ProviderContainer *container, const QString &action, QObject *parent = nullptr);

    QString action() const { return m_action; }
    void setAction(const QString &action);
    QString title() const;
    QString bindingText() const { return m_text; }

signals:
    void actionChanged();
    void bindingChanged();

private:
    void bind();

    state::ProviderContainer *m_container = nullptr;
    QString m_action;
    QString m_text;
    state::Subscription m_subscription;
};
