/*
 * Gives QML three card types whose figures are worked out on each read instead of being cached.
 * The objects themselves hold just their services, their subscriptions and a little state of their
 * own: the reveal choice and the switch's kind. Each type has a single changed() signal for its
 * changing properties, so one emission makes QML read all of its bound values again.
 */
#pragma once

#include <memory>

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "screen_services/screen_services.h"
#include "state/subscription.h"

// The public-address card. The cards take their engine's services when QML begins them
// (classBegin); before that they show nothing.
class NetworkDetectionViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString ip READ ip NOTIFY changed)
    Q_PROPERTY(QString flag READ flag NOTIFY changed)

public:
    explicit NetworkDetectionViewModel(QObject *parent = nullptr);
    void classBegin() override;
    void componentComplete() override {}
    bool hasInfo() const;
    bool loading() const;
    QString ip() const;
    QString flag() const;

signals:
    void changed();

private:
    ScreenServices m_services;
    // Declared after m_services and therefore destroyed before it.
    state::Subscription m_subscription;
};

// The intranet-address card: hidden until revealed; the choice is remembered.
class IntranetIpViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool revealed READ revealed NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool known READ known NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)

public:
    // The constructor reads and press() writes under this key. With a different string, choices
    // stored earlier would not be found and the address would start hidden.
    static constexpr const char *kVisibleKey = "dashboard_intranet_ip_visible_v1";

    explicit IntranetIpViewModel(QObject *parent = nullptr);
    ~IntranetIpViewModel() override;
    void classBegin() override;
    void componentComplete() override {}
    bool revealed() const { return m_revealed; }
    // False until the stored choice has been read; press() does nothing before that.
    bool loaded() const { return m_loaded; }
    // Whether the address is known ("" then means no network).
    bool known() const;
    QString address() const;

    Q_INVOKABLE void press();

signals:
    void changed();

private:
    ScreenServices m_services;
    // Shared with the constructor's coroutine, which can outlive the object. The destructor sets
    // it to false, and the coroutine tests it before using the object.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_revealed = false;
    bool m_loaded = false;
    state::Subscription m_subscription;
};

// The TUN and system-proxy cards' switch: "tun" or "systemProxy".
class QuickOptionViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(bool checked READ checked NOTIFY changed)
    Q_PROPERTY(QString stack READ stack NOTIFY changed)
    Q_PROPERTY(QStringList stacks READ stacks CONSTANT)
    Q_PROPERTY(int bypassCount READ bypassCount NOTIFY changed)

public:
    explicit QuickOptionViewModel(QObject *parent = nullptr);
    void classBegin() override;
    void componentComplete() override {}
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    bool checked() const;
    QString stack() const;
    QStringList stacks() const;
    int bypassCount() const;

    // Writes the new value into its settings record, every other field kept.
    Q_INVOKABLE void setChecked(bool checked);
    // Takes one of the names from stacks(); other names are ignored.
    Q_INVOKABLE void setStack(const QString &stack);

signals:
    void changed();

private:
    ScreenServices m_services;
    QString m_kind;
    // Holds one subscription for the TUN settings and one for the network settings, and stays
    // empty if classBegin found no services.
    std::vector<state::Subscription> m_subscriptions;
};
