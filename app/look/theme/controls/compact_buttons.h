#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A box that makes the buttons below it compact (CommonMinIconButtonTheme,
// CommonMinFilledButtonTheme are its two forms): a theme for a part of the item tree, as the
// buttons find it among their ancestors.
class CompactButtonScope : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)

public:
    enum class Kind { Icon, Filled };
    Q_ENUM(Kind)

    explicit CompactButtonScope(QQuickItem *parent = nullptr) : QQuickItem(parent) {}

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);

signals:
    void kindChanged();

private:
    Kind m_kind = Kind::Icon;
};

// Attached to a button: whether a compact scope of each kind stands above it. Looked up again
// whenever the button or any of its ancestors gets another parent (QML gives a button its parent
// before that parent has its own).
class CompactButtons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("CompactButtons is only attached to buttons")
    QML_ATTACHED(CompactButtons)
    Q_PROPERTY(bool icon READ icon NOTIFY changed)
    Q_PROPERTY(bool filled READ filled NOTIFY changed)

public:
    explicit CompactButtons(QObject *attachee);

    bool icon() const { return m_icon; }
    bool filled() const { return m_filled; }

    // Whether a scope of `kind` stands above `item`.
    static bool within(const QQuickItem *item, CompactButtonScope::Kind kind);

    static CompactButtons *qmlAttachedProperties(QObject *object) { return new CompactButtons(object); }

signals:
    void changed();

private:
    void lookUp();

    QPointer<QQuickItem> m_item;
    QList<QMetaObject::Connection> m_ancestorWatches;
    bool m_icon = false;
    bool m_filled = false;
};
