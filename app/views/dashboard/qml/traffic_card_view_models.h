#pragma once

#include <cstdint>

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "common/scheduler.h"
#include "screen_services/screen_services.h"
#include "state/subscription.h"

// The speed card: the newest sample's figures and the chart's points. The cards take their
// engine's services when QML begins them (classBegin); before that they show nothing.
class NetworkSpeedViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString upText READ upText NOTIFY changed)
    Q_PROPERTY(QString downText READ downText NOTIFY changed)
    Q_PROPERTY(QString speedText READ speedText NOTIFY changed)
    Q_PROPERTY(QVariantList points READ points NOTIFY changed)

public:
    explicit NetworkSpeedViewModel(QObject *parent = nullptr);
    void classBegin() override;
    void componentComplete() override {}
    QString upText() const;
    QString downText() const;
    QString speedText() const;
    QVariantList points() const;

signals:
    void changed();

private:
    ScreenServices m_services;
    state::Subscription m_subscription;
};

// The traffic card: the totals of the current run.
class TrafficUsageViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(double up READ up NOTIFY changed)
    Q_PROPERTY(double down READ down NOTIFY changed)

public:
    explicit TrafficUsageViewModel(QObject *parent = nullptr);
    void classBegin() override;
    void componentComplete() override {}
    double up() const;
    double down() const;

signals:
    void changed();

private:
    ScreenServices m_services;
    state::Subscription m_subscription;
};

// The memory card: this process's resident memory plus the core's, read now and every 2 s while
// the card exists. A press asks the core to collect garbage.
class MemoryInfoViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(double bytes READ bytes NOTIFY changed)

public:
    static constexpr Millis kPollInterval{2000};

    explicit MemoryInfoViewModel(QObject *parent = nullptr);
    ~MemoryInfoViewModel() override;
    void classBegin() override;
    void componentComplete() override {}
    double bytes() const;

    Q_INVOKABLE void press();

signals:
    void changed();

private:
    void poll();

    ScreenServices m_services;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TimerHandle m_timer;
};
