/*
 * Adapts plain C++ layout and validation functions to types QML can bind to. Each method converts
 * its arguments, calls the shared rule and converts the answer back, and the object keeps no state
 * between calls. Validators answer with an optional message, which becomes an empty string when
 * there is no error.
 */
#include "widgets/qml/widget_rules.h"

#include <QQmlEngine>

#include "widgets/dialog_size.h"
#include "widgets/field_validators.h"
#include "widgets/popup_layout.h"

WidgetRules *WidgetRules::create(QQmlEngine *, QJSEngine *)
{
    // Built on the first call and handed out again on later ones. C++ ownership stops a QML engine
    // from deleting the object while this static pointer still refers to it.
    static WidgetRules *instance = [] {
        auto *rules = new WidgetRules();
        QQmlEngine::setObjectOwnership(rules, QQmlEngine::CppOwnership);
        return rules;
    }();
    return instance;
}

QSizeF WidgetRules::dialogContentSize(qreal viewWidth, qreal viewHeight, qreal windowWidth, qreal windowHeight) const
{
    // The leading :: picks the free function; without it the name would resolve to this method.
    const auto size = ::dialogContentSize(QSizeF(viewWidth, viewHeight), QSizeF(windowWidth, windowHeight));
    return {size.width, size.maxHeight};
}

qreal WidgetRules::revealScrollOffset(qreal rowTop, qreal contentHeight, qreal viewHeight) const
{
    return ::revealScrollOffset(rowTop, contentHeight, viewHeight);
}

QString WidgetRules::emptyError(const QString &text, const QString &label) const
{
    return QString::fromStdString(FieldValidators::notEmpty(text.toStdString(), label.toStdString()).value_or(""));
}

QString WidgetRules::addFieldError(const QString &text, const QString &ownError, const QString &kindLabel) const
{
    // The field's own error wins, so the empty check runs only when there is none.
    if (!ownError.isEmpty())
        return ownError;
    return emptyError(text, kindLabel);
}

QString WidgetRules::uniqueError(const QString &text, const QStringList &existing, const QVariant &editing,
                                 const QString &label) const
{
    std::vector<std::string> items;
    for (const auto &item : existing)
        items.push_back(item.toStdString());
    std::optional<std::string> edited;
    // An undefined or null value from QML leaves `edited` unset, which tells the validator that no
    // existing entry is being edited.
    if (editing.isValid() && !editing.isNull())
        edited = editing.toString().toStdString();
    return QString::fromStdString(
        FieldValidators::unique(text.toStdString(), items, edited, label.toStdString()).value_or(""));
}

QPointF WidgetRules::popupPosition(qreal areaWidth, qreal areaHeight, qreal popupWidth, qreal popupHeight,
                                   qreal targetX, qreal targetY) const
{
    return PopupLayout::place(QSizeF(areaWidth, areaHeight), QSizeF(popupWidth, popupHeight), QPointF(targetX, targetY));
}
