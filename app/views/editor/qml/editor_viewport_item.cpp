#include "editor_viewport_item.h"

#include <QAbstractTextDocumentLayout>
#include <QTextLayout>

EditorViewportItem::EditorViewportItem(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void EditorViewportItem::setDocument(EditorDocument *document)
{
    if (m_document == document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (m_document)
        connect(m_document, &EditorDocument::textDocumentChanged, this, &EditorViewportItem::reattach);
    reattach();
    emit documentChanged();
}

void EditorViewportItem::reattach()
{
    if (m_textDocument) {
        disconnect(m_textDocument, nullptr, this, nullptr);
        if (m_textDocument->documentLayout())
            disconnect(m_textDocument->documentLayout(), nullptr, this, nullptr);
    }
    m_textDocument = m_document ? m_document->document() : nullptr;
    if (m_textDocument) {
        auto repaint = [this] { update(); };
        connect(m_textDocument, &QTextDocument::contentsChanged, this, repaint);
        connect(m_textDocument, &QTextDocument::documentLayoutChanged, this, &EditorViewportItem::reattach);
        if (QAbstractTextDocumentLayout *layout = m_textDocument->documentLayout()) {
            connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, repaint);
            connect(layout, &QAbstractTextDocumentLayout::update, this, repaint);
        }
    }
    documentAttached();
    update();
}

void EditorViewportItem::setViewportY(qreal y)
{
    if (qFuzzyCompare(y, m_viewportY))
        return;
    m_viewportY = y;
    emit viewportChanged();
    update();
}

void EditorViewportItem::setTextTop(qreal y)
{
    if (qFuzzyCompare(y, m_textTop))
        return;
    m_textTop = y;
    emit viewportChanged();
    update();
}

void EditorViewportItem::forVisibleBlocks(const std::function<void(const QTextBlock &, const QRectF &)> &fn) const
{
    if (!m_textDocument)
        return;
    QAbstractTextDocumentLayout *layout = m_textDocument->documentLayout();
    if (!layout)
        return;
    const qreal docTop = m_viewportY - m_textTop;
    const qreal docBottom = docTop + height();
    const int position = layout->hitTest(QPointF(1, std::max<qreal>(0, docTop)), Qt::FuzzyHit);
    QTextBlock block = m_textDocument->findBlock(std::max(0, position));
    // The hit can land on the line below a block's top edge: step back while the block above
    // still reaches into the viewport.
    while (block.previous().isValid() && layout->blockBoundingRect(block.previous()).bottom() > docTop)
        block = block.previous();
    for (; block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.top() > docBottom)
            break;
        if (!block.isVisible())
            continue;
        fn(block, rect.translated(0, m_textTop - m_viewportY));
    }
}

QRectF EditorViewportItem::lineRect(int position, int length) const
{
    if (!m_textDocument)
        return {};
    const QTextBlock block = m_textDocument->findBlock(position);
    QTextLayout *textLayout = block.layout();
    if (!block.isValid() || !textLayout || textLayout->lineCount() == 0)
        return {};
    const QRectF blockRect = m_textDocument->documentLayout()->blockBoundingRect(block);
    const int inBlock = position - block.position();
    const QTextLine line = textLayout->lineForTextPosition(inBlock);
    if (!line.isValid())
        return {};
    const qreal x1 = line.cursorToX(inBlock);
    const int end = std::min(inBlock + length, line.textStart() + line.textLength());
    const qreal x2 = line.cursorToX(end);
    return QRectF(blockRect.left() + x1, blockRect.top() + line.y() + m_textTop - m_viewportY, std::max<qreal>(2, x2 - x1),
                  line.height());
}
