#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

// The application-wide back-block flag that SystemBackBlock sets while it is on screen. A single
// flag, not a count: removing any blocker clears it. The shell forwards it to the controller.
class BackBlock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool blocked READ blocked NOTIFY blockedChanged)

public:
    static BackBlock *instance();
    static BackBlock *create(QQmlEngine *, QJSEngine *);

    bool blocked() const { return m_blocked; }
    Q_INVOKABLE void backBlock();
    Q_INVOKABLE void unBackBlock();
    // Called with the new flag on every change (AppController::backBlock / unBackBlock).
    void setSink(std::function<void(bool)> sink) { m_sink = std::move(sink); }

signals:
    void blockedChanged();

private:
    // Private, so QML takes instance() through create() (Qt 6.4 prefers a public default constructor).
    explicit BackBlock(QObject *parent) : QObject(parent) {}
    void set(bool blocked);

    bool m_blocked = false;
    std::function<void(bool)> m_sink;
};
