#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQml/qqml.h>

// What a proxy card shows, as the models hand it (one role each), held in C++ properties. A
// string property declared in QML keeps its value as a script string, so every card that came
// into view on a scroll step made a few, and a scroll through thousands of cards gave the script
// heap a collection of several milliseconds every few dozen frames. The card's own texts bind
// these straight into their text items, which keep plain strings too.
class ProxyCardFields : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY nameChanged)
    // The name as styled text with its emoji in the emoji font.
    Q_PROPERTY(QString nameMarkup READ nameMarkup NOTIFY nameChanged)
    Q_PROPERTY(QString proxyType MEMBER m_proxyType NOTIFY proxyTypeChanged)
    Q_PROPERTY(QString server MEMBER m_server NOTIFY serverChanged)
    Q_PROPERTY(QString desc MEMBER m_desc NOTIFY descChanged)
    Q_PROPERTY(QString delayText MEMBER m_delayText NOTIFY delayTextChanged)
    // none, testing, failed, good or slow.
    Q_PROPERTY(QString delayTone MEMBER m_delayTone NOTIFY delayToneChanged)
    Q_PROPERTY(bool selected MEMBER m_selected NOTIFY selectedChanged)
    Q_PROPERTY(bool marked MEMBER m_marked NOTIFY markedChanged)
    Q_PROPERTY(QString groupName MEMBER m_groupName NOTIFY groupNameChanged)
    Q_PROPERTY(QString groupType MEMBER m_groupType NOTIFY groupTypeChanged)

public:
    using QQuickItem::QQuickItem;

    QString nameMarkup() const;

signals:
    void nameChanged();
    void proxyTypeChanged();
    void serverChanged();
    void descChanged();
    void delayTextChanged();
    void delayToneChanged();
    void selectedChanged();
    void markedChanged();
    void groupNameChanged();
    void groupTypeChanged();

private:
    QString m_name;
    QString m_proxyType;
    QString m_server;
    QString m_desc;
    QString m_delayText;
    QString m_delayTone = QStringLiteral("none");
    bool m_selected = false;
    bool m_marked = false;
    QString m_groupName;
    QString m_groupType = QStringLiteral("Selector");
};
