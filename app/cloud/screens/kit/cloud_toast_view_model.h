#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "cloud/cloud_toast.h"

class QQmlEngine;
class QJSEngine;

// The cloud notices and the loading overlay (CloudToast) for the layer that draws them: one per
// engine, on the running program's toast when the engine first asks (none outside it).
class CloudToastViewModel : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CloudToast)
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeVisible READ noticeVisible NOTIFY noticeChanged)
    Q_PROPERTY(int noticeSerial READ noticeSerial NOTIFY noticeChanged)
    Q_PROPERTY(bool loadingVisible READ loadingVisible NOTIFY loadingChanged)

public:
    static CloudToastViewModel *create(QQmlEngine *, QJSEngine *);

    QString text() const;
    bool noticeVisible() const;
    int noticeSerial() const;
    bool loadingVisible() const;
    // A notice for a page (the page is the context: nothing shows once it is gone).
    Q_INVOKABLE void show(QObject *context, const QString &text);

signals:
    void noticeChanged();
    void loadingChanged();

private:
    CloudToastViewModel(CloudToast *toast, QObject *parent);

    CloudToastRef m_toast;
};
