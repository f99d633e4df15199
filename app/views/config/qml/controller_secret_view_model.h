#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The external controller's secret, read only when the user asks to see it; it is never logged
// and never held longer than the page shows it.
class ControllerSecretViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    explicit ControllerSecretViewModel(QObject *parent = nullptr) : QObject(parent) {}

    bool shown() const { return m_shown; }
    QString text() const { return m_text; }

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void hide();

signals:
    void changed();

private:
    bool m_shown = false;
    QString m_text;
};
