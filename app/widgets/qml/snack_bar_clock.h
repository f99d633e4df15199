#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "common/scheduler.h"

// How long a snack bar stays: `running` from start() for 1.5 s, on the scheduler so tests run on
// virtual time; a start while running shows the new message for the full time again.
class SnackBarClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    static constexpr Millis kDuration{1500};

    explicit SnackBarClock(QObject *parent = nullptr) : QObject(parent) {}
    ~SnackBarClock() override { m_timer.cancel(); }

    bool running() const { return m_running; }
    Q_INVOKABLE void start();

signals:
    void runningChanged();

private:
    void setRunning(bool running);

    TimerHandle m_timer;
    bool m_running = false;
};
