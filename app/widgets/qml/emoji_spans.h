/*
 * Gives QML a singleton without state of its own to reach EmojiText.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// EmojiText's markup for QML.
class EmojiSpans : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString markup(const QString &text) const;
};
