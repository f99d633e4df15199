/*
 * Makes Qt Quick items report to accessibility tools when they are disabled. For an item,
 * enabledStateFactory asks Qt for the interface a second time, and g_resolving makes the nested
 * call decline so that another factory can answer. The result is wrapped in an
 * EnabledStateInterface, which forwards its calls and changes only the state.
 */
#include "accessible_enabled_state.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <QQuickItem>

namespace {

// The object whose own (Qt Quick's) interface is being looked up: for it the factory stands aside.
thread_local QObject *g_resolving = nullptr;

// Qt Quick's interface of an item, with the item's disabled state added. Everything else is the
// inner interface's, including its action, value and text interfaces.
class EnabledStateInterface : public QAccessibleInterface
{
public:
    // uniqueId also registers the inner interface with Qt if it has no id yet, and the destructor
    // needs that id.
    EnabledStateInterface(QQuickItem *item, QAccessibleInterface *inner)
        : m_item(item), m_inner(inner), m_innerId(QAccessible::uniqueId(inner)) {}
    // Qt's accessibility cache manages registered interfaces, so the inner one is released there
    // by id and not with delete.
    ~EnabledStateInterface() override { QAccessible::deleteAccessibleInterface(m_innerId); }

    bool isValid() const override { return m_inner->isValid(); }
    QObject *object() const override { return m_inner->object(); }
    QWindow *window() const override { return m_inner->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override { return m_inner->relations(match); }
    QAccessibleInterface *focusChild() const override { return m_inner->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_inner->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_inner->parent(); }
    QAccessibleInterface *child(int index) const override { return m_inner->child(index); }
    int childCount() const override { return m_inner->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return m_inner->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return m_inner->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { m_inner->setText(t, text); }
    QRect rect() const override { return m_inner->rect(); }
    QAccessible::Role role() const override { return m_inner->role(); }
    QAccessible::State state() const override
    {
        QAccessible::State state = m_inner->state();
        // Asked anew on each call, so no change has to be tracked. isEnabled() is also false when
        // a parent item is disabled.
        if (m_item && !m_item->isEnabled())
            state.disabled = true;
        return state;
    }
    QColor foregroundColor() const override { return m_inner->foregroundColor(); }
    QColor backgroundColor() const override { return m_inner->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override { return m_inner->interface_cast(type); }

private:
    // Becomes null when the item is destroyed, which state() checks because the wrapper may
    // outlive it.
    QPointer<QQuickItem> m_item;
    QAccessibleInterface *m_inner;
    QAccessible::Id m_innerId;
};

QAccessibleInterface *enabledStateFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    // Returning null makes Qt go on to the next factory, both for objects that are not Quick items
    // and for the nested lookup.
    if (!item || g_resolving == object)
        return nullptr;
    g_resolving = object;
    QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(object);
    g_resolving = nullptr;
    // Without an inner interface there is nothing to forward to, so none is offered.
    return inner ? new EnabledStateInterface(item, inner) : nullptr;
}

} // namespace

// Qt keeps the interface it has made for an object, so items looked up before this call stay
// unwrapped.
void installAccessibleEnabledState()
{
    // Factories installed later are asked first: this one must come after Qt Quick's.
    QAccessible::installFactory(enabledStateFactory);
}
