/*
 * Keeps one application-wide flag, changed only through set().
 */
#include "back_block.h"

#include <QCoreApplication>
#include <QQmlEngine>

BackBlock *BackBlock::instance()
{
    static BackBlock *block = new BackBlock(qApp);
    return block;
}

BackBlock *BackBlock::create(QQmlEngine *, QJSEngine *)
{
    BackBlock *block = instance();
    // The block is qApp's child, so the engine must not delete it.
    QQmlEngine::setObjectOwnership(block, QQmlEngine::CppOwnership);
    return block;
}

void BackBlock::backBlock() { set(true); }
void BackBlock::unBackBlock() { set(false); }

void BackBlock::set(bool blocked)
{
    // Repeated values reach the sink too; only the signal needs a change.
    if (m_sink)
        m_sink(blocked);
    if (blocked == m_blocked)
        return;
    m_blocked = blocked;
    emit blockedChanged();
}
