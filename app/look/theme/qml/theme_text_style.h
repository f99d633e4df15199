#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "theme/text_theme.h"

// One text style of the theme as QML sees it: a font (size already multiplied by the text scale)
// and a line height from the type scale, so layouts never depend on the installed fonts.
class ThemeTextStyle : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TextStyle)
    QML_UNCREATABLE("Text styles belong to the Theme")
    // The colour has a signal of its own: it moves on every frame of a theme animation, and a
    // font binding that woke up with it would make every text item re-resolve its font.
    Q_PROPERTY(QFont font READ font NOTIFY changed)
    Q_PROPERTY(qreal pixelSize READ pixelSize NOTIFY changed)
    Q_PROPERTY(qreal lineHeight READ lineHeight NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
    Q_PROPERTY(QString family READ family NOTIFY changed)
    Q_PROPERTY(int weight READ weight NOTIFY changed)
    Q_PROPERTY(qreal letterSpacing READ letterSpacing NOTIFY changed)

public:
    using QObject::QObject;
    void set(const TextStyle &style, double textScale, QColor color);
    QFont font() const { return m_font; }
    qreal pixelSize() const { return m_pixelSize; }
    qreal lineHeight() const { return m_lineHeight; }
    QColor color() const { return m_color; }
    QString family() const { return m_family; }
    int weight() const { return m_weight; }
    qreal letterSpacing() const { return m_letterSpacing; }

signals:
    // Font, sizes, family, weight or spacing.
    void changed();
    void colorChanged();

private:
    QFont m_font;
    qreal m_pixelSize = 14;
    qreal m_lineHeight = 20;
    QColor m_color;
    QString m_family;
    int m_weight = 400;
    qreal m_letterSpacing = 0;
};
