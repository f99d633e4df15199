#pragma once

#include <cstdint>
#include <set>

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "models/hot_key_action.h"

namespace state {
class ProviderContainer;
}

// The recorder dialog's state: while `active`, every key event of the application (whatever has
// the focus) passes an application-wide filter that keeps the set of held keys and records each
// press as key + held modifiers. It never consumes an event. Confirm and remove store through the
// hot-key settings; the hot-key manager follows those.
class HotKeyRecorderViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString action READ action WRITE setAction NOTIFY actionChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY recordedChanged)
    // The labels of the modifiers' first keys, in order.
    Q_PROPERTY(QStringList modifierLabels READ modifierLabels NOTIFY recordedChanged)
    Q_PROPERTY(QString keyLabel READ keyLabel NOTIFY recordedChanged)
    Q_PROPERTY(QString title READ title NOTIFY actionChanged)

public:
    explicit HotKeyRecorderViewModel(QObject *parent = nullptr);
    explicit HotKeyRecorderViewModel(state::ProviderContainer *container, QObject *parent = nullptr);
    ~HotKeyRecorderViewModel() override;

    QString action() const;
    void setAction(const QString &action);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool hasKey() const { return m_recorded.key.has_value(); }
    QStringList modifierLabels() const;
    QString keyLabel() const;
    QString title() const;
    const HotKeyAction &recorded() const { return m_recorded; }

    // "invalid" (no key or no modifier), "conflict" (the combination is already bound, the
    // action's own binding included) or "stored".
    Q_INVOKABLE QString confirm();
    // Stores the action as unbound (an entry stays in the list).
    Q_INVOKABLE void remove();

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void actionChanged();
    void activeChanged();
    void recordedChanged();

private:
    // The given one, else the one of the view-model's screens (none: nothing is read or stored).
    state::ProviderContainer *container() const;
    void store(const HotKeyAction &value);

    state::ProviderContainer *m_container = nullptr;
    HotKeyAction m_recorded;
    std::set<std::uint32_t> m_held;
    bool m_active = false;
};
