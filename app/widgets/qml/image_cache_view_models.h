#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The state behind ImageCacheWidget: on a new address it publishes the cached file (when any),
// then a fresh download while still alive; failures leave the fallback (or the stale file).
class ImageCacheViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QUrl file READ file NOTIFY fileChanged)
    Q_PROPERTY(bool svg READ svg NOTIFY urlChanged)

public:
    using QObject::QObject;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QUrl file() const { return m_file; }
    bool svg() const;

signals:
    void urlChanged();
    void fileChanged();

private:
    void publish(const QString &path);

    QString m_url;
    QUrl m_file;
    int m_generation = 0;
};

// What CommonTargetIcon shows for a source text: "default" (empty), "data" (decodable base64
// after "base64,", as an image address), or "network" (anything else, through the image cache).
class TargetIconViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString kind(const QString &source) const;
    // A data address of the decoded bytes (an image the renderer can read), or "".
    Q_INVOKABLE QString dataUrl(const QString &source) const;
};
