/*
 * Tells a button which kinds of compact scope stand above it, by walking its parent chain on
 * creation and after each reparenting.
 */
#include "compact_buttons.h"

void CompactButtonScope::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

CompactButtons::CompactButtons(QObject *attachee) : QObject(attachee), m_item(qobject_cast<QQuickItem *>(attachee))
{
    lookUp();
}

bool CompactButtons::within(const QQuickItem *item, CompactButtonScope::Kind kind)
{
    // Starts at the parent, so a scope never counts as being within itself.
    for (const QQuickItem *up = item ? item->parentItem() : nullptr; up; up = up->parentItem()) {
        const auto *scope = qobject_cast<const CompactButtonScope *>(up);
        if (scope && scope->kind() == kind)
            return true;
    }
    return false;
}

void CompactButtons::lookUp()
{
    // The old chain may no longer apply, and keeping its connections would run lookUp() several
    // times per change.
    for (const auto &watch : std::as_const(m_ancestorWatches))
        disconnect(watch);
    m_ancestorWatches.clear();
    // The item itself is watched too, for its own reparenting.
    for (QQuickItem *item = m_item; item; item = item->parentItem())
        m_ancestorWatches.append(connect(item, &QQuickItem::parentChanged, this, &CompactButtons::lookUp));
    const bool icon = within(m_item, CompactButtonScope::Kind::Icon);
    const bool filled = within(m_item, CompactButtonScope::Kind::Filled);
    if (icon == m_icon && filled == m_filled)
        return;
    m_icon = icon;
    m_filled = filled;
    emit changed();
}
