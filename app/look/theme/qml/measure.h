#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class ThemeTextStyle;

// The heights of one line of text in the styles the layouts reserve room for, at the current text
// scale and fonts (singleton `Measure`). Each is worked out once and kept until the scale or a
// style's font changes; the heights come from the type scale, so no layout depends on the
// installed fonts.
class Measure : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal labelSmallHeight READ labelSmallHeight NOTIFY changed)
    Q_PROPERTY(qreal bodySmallHeight READ bodySmallHeight NOTIFY changed)
    Q_PROPERTY(qreal bodyMediumHeight READ bodyMediumHeight NOTIFY changed)
    Q_PROPERTY(qreal titleSmallHeight READ titleSmallHeight NOTIFY changed)
    Q_PROPERTY(qreal titleMediumHeight READ titleMediumHeight NOTIFY changed)

public:
    static Measure *instance();
    static Measure *create(QQmlEngine *, QJSEngine *);

    qreal labelSmallHeight() { return height(QStringLiteral("labelSmall")); }
    qreal bodySmallHeight() { return height(QStringLiteral("bodySmall")); }
    qreal bodyMediumHeight() { return height(QStringLiteral("bodyMedium")); }
    qreal titleSmallHeight() { return height(QStringLiteral("titleSmall")); }
    qreal titleMediumHeight() { return height(QStringLiteral("titleMedium")); }
    // How many heights are kept now (tests).
    int cached() const { return int(m_cache.size()); }

signals:
    void changed();

private:
    explicit Measure(QObject *parent = nullptr);
    qreal height(const QString &style);
    ThemeTextStyle *styleNamed(const QString &style) const;
    void invalidate();

    QHash<QString, qreal> m_cache;
};
