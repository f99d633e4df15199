#pragma once

#include <memory>

#include <QColor>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "state/subscription.h"

class DashboardLogic;
class PlanLoader;

// The dashboard page for QML: layout, grid cards and columns, announcement strip, plan section,
// core-status chip and DDNS indicator. On its engine's services from classBegin (where the layout
// starts loading); before that on none.
class DashboardViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool professional READ professional NOTIFY changed)
    Q_PROPERTY(QStringList cards READ cards NOTIFY changed)
    Q_PROPERTY(bool announcementVisible READ announcementVisible NOTIFY changed)
    Q_PROPERTY(bool announcementUnread READ announcementUnread NOTIFY changed)
    Q_PROPERTY(QString announcementText READ announcementText NOTIFY changed)
    Q_PROPERTY(bool coreChipVisible READ coreChipVisible NOTIFY changed)
    Q_PROPERTY(QString coreStatus READ coreStatus NOTIFY changed)
    Q_PROPERTY(bool ddnsEnabled READ ddnsEnabled NOTIFY changed)
    Q_PROPERTY(QColor ddnsColor READ ddnsColor NOTIFY changed)
    Q_PROPERTY(QString planState READ planState NOTIFY planChanged)
    Q_PROPERTY(QString planName READ planName NOTIFY planChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY planChanged)
    Q_PROPERTY(QString usedText READ usedText NOTIFY planChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY planChanged)
    Q_PROPERTY(double ratio READ ratio NOTIFY planChanged)
    Q_PROPERTY(bool planActive READ planActive NOTIFY planChanged)

public:
    explicit DashboardViewModel(QObject *parent = nullptr);
    ~DashboardViewModel() override;
    void classBegin() override;
    void componentComplete() override {}

    bool professional() const;
    QStringList cards() const;
    bool announcementVisible() const;
    bool announcementUnread() const;
    QString announcementText() const;
    bool coreChipVisible() const;
    QString coreStatus() const;
    bool ddnsEnabled() const;
    QColor ddnsColor() const;
    QString planState() const;
    QString planName() const;
    QString expiryText() const;
    QString usedText() const;
    QString totalText() const;
    double ratio() const;
    bool planActive() const;

    Q_INVOKABLE int columns(double contentWidth) const;
    // The page's first frame: the plan load of this sign-in.
    Q_INVOKABLE void firstFrame();
    Q_INVOKABLE void switchLayout();
    Q_INVOKABLE void syncAnnouncement();
    // title, content, button, link of the announcement dialog.
    Q_INVOKABLE QVariant announcementDialog() const;
    Q_INVOKABLE void announcementClosed(bool pressedButton);
    Q_INVOKABLE void restartCore();
    Q_INVOKABLE void ddnsTapped();
    // The plan store page of the cloud screens, "" while no module provides it.
    Q_INVOKABLE QString vipPageSource() const;

signals:
    void changed();
    void planChanged();

private:
    std::unique_ptr<DashboardLogic> m_page;
    std::unique_ptr<PlanLoader> m_plan;
    state::Subscription m_vip;
};

// The DDNS indicator beside the title: whether the operator enables it, its colour, its tap. On its
// engine's services from classBegin; before that on none.
class DdnsIndicatorViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    // What a tap tells of the status: the indicator's name for a screen reader.
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)

public:
    explicit DdnsIndicatorViewModel(QObject *parent = nullptr);
    ~DdnsIndicatorViewModel() override;
    void classBegin() override;
    void componentComplete() override {}
    bool enabled() const;
    QColor color() const;
    QString statusText() const;
    Q_INVOKABLE void tap();

signals:
    void changed();

private:
    std::unique_ptr<DashboardLogic> m_page;
};
