/*
 * Keeps a painted strip in step with the scrolled document. Changes to the text, its layout, the
 * scroll offsets or the item's size go through refresh(), which schedules a polish and a repaint.
 * The polish walks the blocks in view once with an empty callback, so their layout is ready before
 * subclasses walk them again to paint.
 */
#include "editor_viewport_item.h"

#include <QAbstractTextDocumentLayout>
#include <QTextLayout>

EditorViewportItem::EditorViewportItem(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void EditorViewportItem::setDocument(EditorDocumentViewModel *document)
{
    if (m_document == document)
        return;
    // The old document may outlive this switch, and its signals would go on repainting this item.
    if (m_document)
        m_document->detach(this);
    m_document = document;
    if (m_document) {
        auto repaint = [this] { refresh(); };
        connect(m_document, &EditorDocumentViewModel::layoutChanged, this, repaint);
        connect(m_document->document(), &QTextDocument::contentsChanged, this, repaint);
        QAbstractTextDocumentLayout *layout = m_document->document()->documentLayout();
        connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, repaint);
        connect(layout, &QAbstractTextDocumentLayout::update, this, repaint);
        connect(layout, &QAbstractTextDocumentLayout::updateBlock, this, repaint);
    }
    // Subclasses hook in here, once the new document is set and before the first refresh.
    documentAttached();
    refresh();
    emit documentChanged();
}

void EditorViewportItem::setViewportY(qreal y)
{
    if (qFuzzyCompare(y, m_viewportY))
        return;
    m_viewportY = y;
    emit viewportChanged();
    refresh();
}

void EditorViewportItem::setTextTop(qreal y)
{
    if (qFuzzyCompare(y, m_textTop))
        return;
    m_textTop = y;
    emit viewportChanged();
    refresh();
}

void EditorViewportItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        refresh();
}

void EditorViewportItem::refresh()
{
    const bool blank = paintsNothing();
    // The first blank pass still goes through, to wipe what was painted before.
    if (blank && m_blank)
        return;
    m_blank = blank;
    // Laying out a block while polishing announces a new document size, which lands here again:
    // that pass already covers it.
    if (!m_polishing)
        polish();
    update();
}

void EditorViewportItem::updatePolish()
{
    m_polishing = true;
    forVisibleBlocks([](const QTextBlock &, const QRectF &) {});
    m_polishing = false;
}

void EditorViewportItem::forVisibleBlocks(const std::function<void(const QTextBlock &, const QRectF &)> &fn) const
{
    if (!m_document)
        return;
    const CodeLayout &layout = m_document->layout();
    // With viewportY 0 and textTop 20 this is -20: the search starts at 0, and the first block
    // lands at item y 20.
    const qreal docTop = m_viewportY - m_textTop;
    const qreal docBottom = docTop + height();
    for (QTextBlock block = layout.blockAt(std::max<qreal>(0, docTop)); block.isValid(); block = block.next()) {
        // Folded blocks stay in the document's block list but take no rows.
        if (!block.isVisible())
            continue;
        const QRectF rect = layout.blockRect(block);
        if (rect.top() > docBottom)
            break;
        if (rect.bottom() <= docTop)
            continue;
        fn(block, rect.translated(0, m_textTop - m_viewportY));
    }
}

QRectF EditorViewportItem::lineRect(int position, int length) const
{
    if (!m_document)
        return {};
    const QRectF rect = m_document->layout().rowRect(position, length);
    if (rect.isNull())
        return {};
    // An empty part, such as an empty line, still gets a mark 2 wide.
    return QRectF(rect.x(), toItemY(rect.y()), std::max<qreal>(2, rect.width()), rect.height());
}
