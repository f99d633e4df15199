/*
 * Paints the visible blocks row by row: the selection first, the text over it and the cursor last.
 * The text comes from document(), while the selection, cursor, font and colours come from the
 * view, so both must refer to the same document for the positions to match. The view's
 * displayChanged signal triggers each refresh.
 */
#include "code_text.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

CodeText::CodeText(QQuickItem *parent) : EditorViewportItem(parent) {}

void CodeText::setView(CodeView *view)
{
    if (m_view == view)
        return;
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (m_view)
        connect(m_view, &CodeView::displayChanged, this, &CodeText::refresh);
    update();
    emit viewChanged();
}

void CodeText::paint(QPainter *painter)
{
    if (!document() || !m_view)
        return;
    const qreal rowHeight = document()->layout().lineHeight();
    const int selectionStart = m_view->selectionStart();
    const int selectionEnd = m_view->selectionEnd();
    painter->setFont(m_view->font());
    painter->setPen(m_view->color());
    forVisibleBlocks([&](const QTextBlock &block, const QRectF &rect) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal top = rect.top() + i * rowHeight;
            const int rowStart = block.position() + line.textStart();
            const int rowEnd = rowStart + line.textLength();
            // A selection that starts at the end of a row still counts, so its line break shows;
            // one that ends at the start of a row does not. For a row from 10 to 15, the selection
            // 15 to 20 paints only the line-break space, and 5 to 10 paints nothing.
            if (selectionStart < selectionEnd && selectionStart <= rowEnd && selectionEnd > rowStart) {
                const qreal x1 = line.cursorToX(std::max(selectionStart, rowStart) - block.position());
                // A selection going on past the row shows the line break as a little space.
                const qreal x2 = selectionEnd > rowEnd ? line.cursorToX(rowEnd - block.position()) + rowHeight / 3
                                                       : line.cursorToX(selectionEnd - block.position());
                painter->fillRect(QRectF(x1, top, x2 - x1, rowHeight), m_view->selectionColor());
            }
            // Every row stands on the fixed grid, whatever height a fallback font gave the line.
            line.draw(painter, QPointF(0, top - line.y()));
        }
    });
    if (m_view->cursorShown()) {
        const QRectF cursor = m_view->cursorRectangle();
        // The view gives the rectangle in its own coordinates, so y is converted to this strip's.
        painter->fillRect(QRectF(cursor.x(), toItemY(cursor.y()), 1.5, cursor.height()), m_view->color());
    }
}
