#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The widget library's rules for QML bindings (sizes, validators); the rules themselves live in
// plain C++ beside it.
class WidgetRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static WidgetRules *create(QQmlEngine *, QJSEngine *);

    // {width, maxHeight} of a common dialog's content for the measured view size (a dimension of
    // at most 1 is taken from the window).
    Q_INVOKABLE QSizeF dialogContentSize(qreal viewWidth, qreal viewHeight, qreal windowWidth, qreal windowHeight) const;
    // The scroll position that shows a row (top in content coordinates) at the top of a view.
    Q_INVOKABLE qreal revealScrollOffset(qreal rowTop, qreal contentHeight, qreal viewHeight) const;
    // "" when the text is acceptable, else the message shown under the field.
    Q_INVOKABLE QString emptyError(const QString &text, const QString &label) const;
    // The add dialog's check of one field: the field's own error first, then the empty check
    // with the kind label.
    Q_INVOKABLE QString addFieldError(const QString &text, const QString &ownError, const QString &kindLabel) const;
    Q_INVOKABLE QString uniqueError(const QString &text, const QStringList &existing, const QVariant &editing,
                                    const QString &label) const;
    // The popup position for tests and pages that place things themselves.
    Q_INVOKABLE QPointF popupPosition(qreal areaWidth, qreal areaHeight, qreal popupWidth, qreal popupHeight,
                                      qreal targetX, qreal targetY) const;

private:
    WidgetRules() = default;
};
