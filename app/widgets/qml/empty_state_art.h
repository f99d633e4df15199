#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The empty-state drawings as data addresses, recoloured with the given scheme colours (QML
// passes the Theme's, so a theme change re-colours them).
class EmptyStateArt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // `asset` is a file name of assets/images/empty ("proxy.svg", ...); "" when it cannot be read.
    Q_INVOKABLE QString svg(const QString &asset, const QColor &secondaryContainer, const QColor &primary,
                            const QColor &surface, const QColor &outlineVariant) const;
    // The text of the subscription line: used / total · expiry ("" when there is nothing to show).
    Q_INVOKABLE QString subscriptionText(double upload, double download, double total, double expire) const;
};
